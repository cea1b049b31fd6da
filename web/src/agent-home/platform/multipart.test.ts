// @vitest-environment node
import { describe, expect, test } from "vitest";
import { encodeMultipart, withEncodedForm } from "./multipart";

describe("a form encoded by the page", () => {
  test("reads back as the same fields and files, bytes intact", async () => {
    const bytes = new Uint8Array(70_000).map((_, index) => (index * 7) % 256);
    const form = new FormData();
    form.append("note", "héllo\r\nthere");
    form.append("file", new File([bytes], 'rep"ort\n.bin', { type: "application/x-test" }));
    form.append("bare", new File(["x"], "bare"));
    const { body, contentType } = await encodeMultipart(form);
    const parsed = await new Response(body, { headers: { "content-type": contentType } }).formData();
    expect(parsed.get("note")).toBe("héllo\r\nthere");
    const file = parsed.get("file") as File;
    expect(file.name).toBe('rep"ort\n.bin');
    expect(file.type).toBe("application/x-test");
    expect(new Uint8Array(await file.arrayBuffer())).toEqual(bytes);
    expect((parsed.get("bare") as File).type).toBe("application/octet-stream");
  });

  test("only a form body is replaced, and its content type set", async () => {
    expect(await withEncodedForm(undefined)).toBeUndefined();
    const plain = { method: "POST", body: "text" };
    expect(await withEncodedForm(plain)).toBe(plain);
    const form = new FormData();
    form.append("a", "b");
    const encoded = await withEncodedForm({ method: "POST", body: form, headers: { "x-keep": "1" } });
    const headers = new Headers(encoded!.headers);
    expect(headers.get("content-type")).toMatch(/^multipart\/form-data; boundary=----LumaroFormBoundary[0-9a-f]{32}$/);
    expect(headers.get("x-keep")).toBe("1");
    expect(encoded!.body).toBeInstanceOf(Uint8Array);
  });
});
