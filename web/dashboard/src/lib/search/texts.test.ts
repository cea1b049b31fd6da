import { describe, expect, it } from "vitest";
import { answers } from "../../../../packages/client/test/fixtures";
import { messagePlace, messageRoute } from "./places";
import { highlightPieces, plainSnippet } from "./texts";

describe("search texts", () => {
  it("reads a markdown snippet as plain text", () => {
    expect(plainSnippet("## The **flight** to\n\n> `Lisbon`  is _booked_")).toBe("The flight to Lisbon is booked");
  });

  it.each([
    { text: "Trip to Lisbon", term: "lis", pieces: ["Trip to ", "[Lis]", "bon"] },
    { text: "v1.2 and v1x2", term: "1.2", pieces: ["v", "[1.2]", " and v1x2"] },
    { text: "[draft] notes", term: "[draft]", pieces: ["[[draft]]", " notes"] },
    { text: "aaa", term: "a", pieces: ["[a]", "[a]", "[a]"] },
    { text: "Plain", term: "  ", pieces: ["Plain"] },
  ])("marks $term in $text literally", ({ text, term, pieces }) => {
    expect(highlightPieces(text, term).map((piece) => (piece.match ? `[${piece.text}]` : piece.text))).toEqual(pieces);
  });
});

describe("where a found message lives", () => {
  const message = { id: "m 1", chat_id: "c", side_chat_id: "s-1", role: "user", snippet: "", created_at: "" } as const;
  const chat = { ...answers.sideChat, id: "s-1", title: "Trip" };

  it.each([
    { name: "the main conversation", found: { ...message, side_chat_id: null }, chats: [], active: [], place: "Home" },
    { name: "a chat the results list", found: message, chats: [chat], active: [], place: "Trip" },
    { name: "an active chat", found: message, chats: [], active: [chat], place: "Trip" },
    { name: "an archived chat not listed", found: message, chats: [], active: [], place: "Side chat" },
  ])("names $name", ({ found, chats, active, place }) => {
    expect(messagePlace(found, chats, active)).toBe(place);
  });

  it("opens the message in its conversation", () => {
    expect(messageRoute(message)).toBe("/chat/s-1?message=m%201");
    expect(messageRoute({ ...message, side_chat_id: null })).toBe("/home?message=m%201");
  });
});
