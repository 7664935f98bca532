import { describe, expect, it } from "vitest";
import { acceptChallenge, hasExpired, nextPollWait, pollWait } from "./challenge";

const TICKET = "0123456789abcdef".repeat(4);
const good = { verificationUri: "https://www.microsoft.com/link", userCode: "AB-CD", ticket: TICKET, interval: 5000, expiresAt: 10_000 };

describe("device-code challenge", () => {
  const cases: [string, Record<string, unknown>, boolean][] = [
    ["the main web host", {}, true],
    ["the bare domain", { verificationUri: "https://microsoft.com/devicelogin" }, true],
    ["the login host", { verificationUri: "https://login.microsoftonline.com/common/oauth2/deviceauth" }, true],
    ["a query is fine", { verificationUri: "https://microsoft.com/link?otc=AB" }, true],
    ["another host", { verificationUri: "https://microsoft.example/link" }, false],
    ["a suffix trick", { verificationUri: "https://microsoft.com.example/link" }, false],
    ["plain HTTP", { verificationUri: "http://microsoft.com/link" }, false],
    ["an explicit port", { verificationUri: "https://microsoft.com:444/link" }, false],
    ["an explicit default port", { verificationUri: "https://microsoft.com:443/link" }, false],
    ["a user name", { verificationUri: "https://u@microsoft.com/link" }, false],
    ["an empty user information", { verificationUri: "https://@microsoft.com/link" }, false],
    ["no address", { verificationUri: undefined }, false],
    ["an address that is not text", { verificationUri: 5 }, false],
    ["an upper-case ticket", { ticket: TICKET.toUpperCase() }, false],
    ["a short ticket", { ticket: TICKET.slice(1) }, false],
    ["a ticket with a line break", { ticket: `${TICKET}\n` }, false],
    ["no ticket", { ticket: undefined }, false],
  ];
  for (const [name, change, ok] of cases) {
    it(`${ok ? "accepts" : "refuses"} ${name}`, () => {
      const result = acceptChallenge({ ...good, ...change });
      if (ok) expect(result, name).not.toBeNull();
      else expect(result, name).toBeNull();
    });
  }

  it("waits at least 5 s, the answer's non-zero interval first", () => {
    expect(pollWait(1_000)).toBe(5_000);
    expect(pollWait(7_000)).toBe(7_000);
    expect(pollWait(Number.NaN)).toBe(5_000);
    expect(nextPollWait(12_000, 1_000)).toBe(12_000);
    expect(nextPollWait(0, 8_000)).toBe(8_000);
    expect(nextPollWait(undefined, 8_000)).toBe(8_000);
    expect(nextPollWait("9000", 6_000)).toBe(6_000);
    expect(nextPollWait(2_000, 1_000)).toBe(5_000);
    expect(nextPollWait(Number.POSITIVE_INFINITY, 6_000)).toBe(6_000);
  });

  it("expires once the time has reached expiresAt", () => {
    const challenge = acceptChallenge(good)!;
    expect(hasExpired(challenge, 9_999)).toBe(false);
    expect(hasExpired(challenge, 10_000)).toBe(true);
    expect(hasExpired(acceptChallenge({ ...good, expiresAt: undefined })!, 1e15)).toBe(false);
  });
});
