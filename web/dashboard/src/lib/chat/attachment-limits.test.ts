import { describe, expect, it } from "vitest";
import { MAX_ATTACHMENT_BYTES, admitFiles } from "./attachment-limits";

const MB = 1024 * 1024;
const sized = (...megabytes: number[]) => megabytes.map((size, index) => ({ name: `f${index}`, size: size * MB }));

describe("admitting files to a draft", () => {
  it.each([
    { name: "a fifth file", attached: 4, offered: sized(1), admitted: [], refusals: ["tooMany"] },
    {
      name: "two 6 MB files and a 12 MB one",
      attached: 0,
      offered: sized(6, 12, 6),
      admitted: ["f0", "f2"],
      refusals: ["tooLarge"],
    },
    {
      name: "files over the capacity, checked in turn",
      attached: 2,
      offered: sized(1, 11, 1, 1, 20),
      admitted: ["f0", "f2"],
      refusals: ["tooLarge", "tooMany"],
    },
    { name: "a file of exactly 10 MiB", attached: 0, offered: sized(10), admitted: ["f0"], refusals: [] },
  ])("$name", ({ attached, offered, admitted, refusals }) => {
    const admission = admitFiles(attached, offered);
    expect(admission.admitted.map((file) => file.name)).toEqual(admitted);
    expect(admission.refusals).toEqual(refusals);
  });

  it("refuses one byte over the size limit", () => {
    expect(admitFiles(0, [{ size: MAX_ATTACHMENT_BYTES + 1 }]).refusals).toEqual(["tooLarge"]);
  });
});
