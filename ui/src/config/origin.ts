// The Core API origin the interface talks to, checked once when the main module loads.

export const ORIGIN_SETTING_NAME = "VITE_CORE_API_ORIGIN";

const LOOPBACK_HOSTS = new Set(["127.0.0.1", "localhost", "[::1]"]);

export interface CoreApiEndpoints {
  apiBase: string;
  pushChannelUrl: string;
}

// Accepts only an HTTPS origin, or plain HTTP on a loopback host, with nothing but scheme, host and port.
export function endpointsFromOrigin(setting: string, settingName = ORIGIN_SETTING_NAME): CoreApiEndpoints {
  const refusal = new Error(`${settingName} must be an HTTPS origin or a loopback HTTP origin`);
  let url: URL;
  try {
    url = new URL(setting);
  } catch {
    throw refusal;
  }
  const loopback = LOOPBACK_HOSTS.has(url.hostname);
  const schemeAllowed = url.protocol === "https:" || (url.protocol === "http:" && loopback);
  // `search`/`hash` are empty for both "?"-less and bare "?" forms, so look at the text too.
  const bareMarks = /[?#]/.test(setting);
  if (
    !schemeAllowed ||
    url.username !== "" ||
    url.password !== "" ||
    url.pathname !== "/" ||
    url.search !== "" ||
    url.hash !== "" ||
    bareMarks
  ) {
    throw refusal;
  }
  // URL.host already leaves out a port that is the scheme's default.
  return {
    apiBase: `${url.protocol}//${url.host}/api/v1`,
    pushChannelUrl: `${url.protocol === "https:" ? "wss:" : "ws:"}//${url.host}/ws`,
  };
}

// The build setting, trimmed. An empty setting stays empty and is refused: a build never
// falls back to plain HTTP on its own.
export function configuredOrigin(raw: string | undefined): string {
  return (raw ?? "").trim();
}
