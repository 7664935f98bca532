// Draws the interface's own placeholder pictures (page icon and default background) as PNG files.
// Run once: node scripts/make-placeholder-images.mjs
import { writeFileSync, mkdirSync } from "node:fs";
import { deflateSync } from "node:zlib";

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function png(width, height, pixel) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  let offset = 0;
  for (let y = 0; y < height; y += 1) {
    raw[offset++] = 0;
    for (let x = 0; x < width; x += 1) {
      const [r, g, b] = pixel(x, y);
      raw[offset++] = r;
      raw[offset++] = g;
      raw[offset++] = b;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const mix = (a, b, f) => Math.round(a + (b - a) * Math.min(1, Math.max(0, f)));

// Default background: a violet dusk sky over two ridges of hills.
function background(x, y) {
  const w = 1672;
  const h = 941;
  const sky = y / h;
  let r = mix(58, 16, sky * 1.3);
  let g = mix(38, 17, sky * 1.3);
  let b = mix(92, 24, sky * 1.3);
  const far = h * 0.58 + Math.sin(x / 140) * 38 + Math.sin(x / 53) * 12;
  const near = h * 0.72 + Math.sin(x / 210 + 1.3) * 45 + Math.sin(x / 71) * 10;
  if (y > far) [r, g, b] = [mix(44, 26, (y - far) / 200), mix(36, 24, (y - far) / 200), mix(70, 40, (y - far) / 200)];
  if (y > near) [r, g, b] = [22, 20, 32];
  const glow = Math.max(0, 1 - Math.hypot(x - w * 0.7, y - h * 0.35) / 260);
  return [mix(r, 220, glow * 0.6), mix(g, 190, glow * 0.6), mix(b, 255, glow * 0.6)];
}

// Page icon: a violet rounded square with a light diamond.
function icon(x, y) {
  const s = 1024;
  const cx = x - s / 2;
  const cy = y - s / 2;
  const inside = Math.max(Math.abs(cx), Math.abs(cy)) < 440 || Math.hypot(Math.abs(cx) - 340, Math.abs(cy) - 340) < 100;
  if (!inside || Math.abs(cx) > 440 || Math.abs(cy) > 440) return [16, 17, 22];
  if (Math.abs(cx) + Math.abs(cy) < 250) return [240, 234, 255];
  return [mix(165, 96, (cx + cy + 880) / 1760), mix(138, 70, (cx + cy + 880) / 1760), mix(240, 180, (cx + cy + 880) / 1760)];
}

mkdirSync("public/backgrounds", { recursive: true });
writeFileSync("public/backgrounds/background.png", png(1672, 941, background));
writeFileSync("public/wendrel-icon.png", png(1024, 1024, icon));
