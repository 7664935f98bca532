// Reading the screenshots: a PNG decoder for 8-bit RGB and RGBA images (what WebKit writes), and the
// colour measures the loose comparison with the reviewed pictures uses.
import { inflateSync } from "node:zlib";

export function decodePng(png) {
  if (png.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG");
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString("latin1", offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8];
      const colour = body[9];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || body[12] !== 0) throw new Error(`unsupported PNG (depth ${depth}, colour ${colour})`);
      channels = colour === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    } else if (type === "IEND") {
      break;
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; x += 1) {
      const left = x >= channels ? line[x - channels] : 0;
      const up = previous[x];
      const corner = x >= channels ? previous[x - channels] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - corner);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      line[x] = (line[x] + add) & 0xff;
    }
    for (let x = 0; x < width; x += 1) line.copy(pixels, (y * width + x) * 3, x * channels, x * channels + 3);
    previous = line;
  }
  return {
    width,
    height,
    at(x, y) {
      const i = (y * width + x) * 3;
      return [pixels[i], pixels[i + 1], pixels[i + 2]];
    },
  };
}

// WCAG relative luminance and contrast ratio of two RGB colours.
function luminance([r, g, b]) {
  const channel = (c) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
export function contrast(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// Colours of a rectangle: the most common one (the background), and the one of the rest that
// stands out most against it (the text), with the share of pixels near each.
export function rectColours(image, rect) {
  const counts = new Map();
  const x0 = Math.max(0, Math.round(rect.x));
  const y0 = Math.max(0, Math.round(rect.y));
  const x1 = Math.min(image.width, Math.round(rect.x + rect.width));
  const y1 = Math.min(image.height, Math.round(rect.y + rect.height));
  const samples = [];
  for (let y = y0; y < y1; y += 1) {
    for (let x = x0; x < x1; x += 1) {
      const colour = image.at(x, y);
      samples.push(colour);
      const key = colour.map((c) => c >> 3).join(",");
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  }
  if (samples.length === 0) return null;
  const [top] = [...counts.entries()].sort((a, b) => b[1] - a[1]);
  const background = top[0].split(",").map((c) => (Number(c) << 3) + 4);
  let text = background;
  let best = 1;
  for (const colour of samples) {
    const ratio = contrast(colour, background);
    if (ratio > best) {
      best = ratio;
      text = colour;
    }
  }
  return { background, text, contrast: best, backgroundShare: top[1] / samples.length };
}

// Share of the image's pixels that differ clearly from its most common colour (0 for a blank page),
// and the number of distinct coarse colours.
export function imageVariety(image) {
  const counts = new Map();
  const step = 4;
  let total = 0;
  for (let y = 0; y < image.height; y += step) {
    for (let x = 0; x < image.width; x += step) {
      const key = image.at(x, y).map((c) => c >> 4).join(",");
      counts.set(key, (counts.get(key) ?? 0) + 1);
      total += 1;
    }
  }
  const top = Math.max(...counts.values());
  return { nonBackground: 1 - top / total, colours: counts.size };
}

// How far a picture is from another of the same size: the share of 10 × 10 px cells whose mean colour
// differs by more than a shade in some channel. A moved, added or missing line of text, a control
// drawn in other colours or another page changes the cells it covers; anti-aliasing and the
// compression of one picture do not. Pictures of different sizes are 1 apart.
const CELL = 10;
const SHADE = 6;
// Cell sums by picture, so a reviewed picture compared with many others is summed once.
const cellSums = new WeakMap();
function sumsOf(image) {
  if (!cellSums.has(image)) {
    const columns = Math.ceil(image.width / CELL);
    const rows = Math.ceil(image.height / CELL);
    const sums = new Float64Array(columns * rows * 4);
    for (let y = 0; y < image.height; y += 1) {
      for (let x = 0; x < image.width; x += 1) {
        const cell = (Math.floor(y / CELL) * columns + Math.floor(x / CELL)) * 4;
        const [r, g, bl] = image.at(x, y);
        sums[cell] += r;
        sums[cell + 1] += g;
        sums[cell + 2] += bl;
        sums[cell + 3] += 1;
      }
    }
    cellSums.set(image, sums);
  }
  return cellSums.get(image);
}
export function pictureDistance(a, b) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  const left = sumsOf(a);
  const right = sumsOf(b);
  let differing = 0;
  const cells = left.length / 4;
  for (let i = 0; i < left.length; i += 4) {
    for (let k = 0; k < 3; k += 1) {
      if (Math.abs(left[i + k] / left[i + 3] - right[i + k] / right[i + 3]) > SHADE) {
        differing += 1;
        break;
      }
    }
  }
  return differing / cells;
}

// A fresh screenshot is its reviewed picture when at most this share of its cells differs; every
// two reviewed pictures must differ in more (both suites check that of their pictures).
export const SAME_PICTURE = 0.015;

// The pairs of `pictures` ({ name, image }) of one size that the comparison would take for each other.
export function alikePairs(pictures) {
  const alike = [];
  for (const [i, a] of pictures.entries()) {
    for (const b of pictures.slice(i + 1)) {
      if (a.image.width !== b.image.width || a.image.height !== b.image.height) continue;
      const distance = pictureDistance(a.image, b.image);
      if (distance <= SAME_PICTURE) alike.push(`${a.name} ~ ${b.name} (${(distance * 100).toFixed(1)} %)`);
    }
  }
  return alike;
}
