import { describe, expect, it } from "vitest";
import { configuredOrigin, endpointsFromOrigin } from "./origin";

const REFUSED = "VITE_CORE_API_ORIGIN must be an HTTPS origin or a loopback HTTP origin";

describe("Core API origin check", () => {
  const accepted: [string, string, string, string][] = [
    ["HTTPS host", "https://api.wendrel.example", "https://api.wendrel.example/api/v1", "wss://api.wendrel.example/ws"],
    ["HTTPS with a trailing slash", "https://api.wendrel.example/", "https://api.wendrel.example/api/v1", "wss://api.wendrel.example/ws"],
    ["HTTPS default port dropped", "https://api.wendrel.example:443", "https://api.wendrel.example/api/v1", "wss://api.wendrel.example/ws"],
    ["HTTPS other port kept", "https://api.wendrel.example:8443", "https://api.wendrel.example:8443/api/v1", "wss://api.wendrel.example:8443/ws"],
    ["HTTP on localhost:3000", "http://localhost:3000", "http://localhost:3000/api/v1", "ws://localhost:3000/ws"],
    ["HTTP on 127.0.0.1", "http://127.0.0.1:3000", "http://127.0.0.1:3000/api/v1", "ws://127.0.0.1:3000/ws"],
    ["HTTP on [::1]", "http://[::1]:3000", "http://[::1]:3000/api/v1", "ws://[::1]:3000/ws"],
    ["HTTP default port dropped", "http://localhost:80", "http://localhost/api/v1", "ws://localhost/ws"],
    ["upper-case host normalised", "https://API.Wendrel.Example", "https://api.wendrel.example/api/v1", "wss://api.wendrel.example/ws"],
  ];
  for (const [name, origin, apiBase, push] of accepted) {
    it(`accepts ${name}`, () => {
      expect(endpointsFromOrigin(origin), name).toEqual({ apiBase, pushChannelUrl: push });
    });
  }

  const refused: [string, string][] = [
    ["a path", "https://api.wendrel.example/api"],
    ["a query", "https://api.wendrel.example/?x=1"],
    ["an empty query", "https://api.wendrel.example/?"],
    ["a fragment", "https://api.wendrel.example/#top"],
    ["an empty fragment", "https://api.wendrel.example#"],
    ["a user", "https://user@api.wendrel.example"],
    ["a user and password", "https://user:secret@api.wendrel.example"],
    ["HTTP on another host", "http://api.wendrel.example"],
    ["HTTP on a loopback-looking name", "http://localhost.example:3000"],
    ["HTTP on another loopback address", "http://127.0.0.2:3000"],
    ["another scheme", "ftp://api.wendrel.example"],
    ["a WebSocket scheme", "wss://api.wendrel.example"],
    ["text that is no URL", "api.wendrel.example"],
  ];
  for (const [name, origin] of refused) {
    it(`refuses ${name}`, () => {
      expect(() => endpointsFromOrigin(origin), name).toThrow(REFUSED);
    });
  }

  it("refuses an empty or blank setting instead of falling back to plain HTTP", () => {
    expect(configuredOrigin(" https://api.wendrel.example ")).toBe("https://api.wendrel.example");
    for (const raw of [undefined, "", "  "]) {
      expect(() => endpointsFromOrigin(configuredOrigin(raw)), String(raw)).toThrow(REFUSED);
    }
  });

  it("the product's build setting is an HTTPS origin that fails closed", () => {
    // The value of config/interface.env, as the build reads it.
    const value: string | undefined = import.meta.env.VITE_CORE_API_ORIGIN;
    const url = new URL(configuredOrigin(value));
    expect(url.protocol).toBe("https:");
    expect(url.hostname.endsWith(".invalid"), url.hostname).toBe(true);
    expect(endpointsFromOrigin(configuredOrigin(value)).apiBase).toBe(`https://${url.host}/api/v1`);
  });
});
