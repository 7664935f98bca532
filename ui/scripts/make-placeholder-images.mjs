// Draws the interface's own placeholder pictures (page icon and default background) as PNG files.
// Run once: node scripts/make-placeholder-images.mjs
import { writeFileSync, mkdirSync } from "node:fs";
import { encodePng } from "./png.mjs";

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
writeFileSync("public/backgrounds/background.png", encodePng(1672, 941, background));
writeFileSync("public/wendrel-icon.png", encodePng(1024, 1024, icon));
