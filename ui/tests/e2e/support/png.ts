// Small PNG pictures made on the fly for the browser tests, and the size of a PNG from its header.
import { encodePng } from "../../../scripts/png.mjs";

// A picture of one colour.
export function solidPng(width: number, height: number, colour: [number, number, number]): Buffer {
  return encodePng(width, height, () => colour);
}

export function pngSize(bytes: Buffer): { width: number; height: number } {
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}
