// Prints Node's reading of every input of the URL corpus, one JSON record a
// line: {"line":N,"ok":true,"href":...,"protocol":...} or {"line":N,"ok":false}.
// Usage: node url_oracle.mjs <corpus file>
import { readFileSync } from 'node:fs';

const expand = (text) =>
  text.replace(/\{U\+([0-9A-Fa-f]{4,6})\}/g, (_, hex) => String.fromCodePoint(parseInt(hex, 16)));

const lines = readFileSync(process.argv[2], 'utf8').split('\n');
lines.forEach((raw, index) => {
  if (raw === '' || raw.startsWith('# ') || raw === '#') return;
  const fields = raw.split('\t');
  const input = expand(fields[0]);
  const base = fields.length > 1 && fields[1] !== '' ? expand(fields[1]) : undefined;
  const record = { line: index + 1 };
  try {
    const url = base === undefined ? new URL(input) : new URL(input, base);
    Object.assign(record, {
      ok: true,
      href: url.href,
      protocol: url.protocol,
      username: url.username,
      password: url.password,
      hostname: url.hostname,
      port: url.port,
      pathname: url.pathname,
      search: url.search,
      hash: url.hash,
      origin: url.origin,
    });
  } catch {
    record.ok = false;
  }
  process.stdout.write(JSON.stringify(record) + '\n');
});
