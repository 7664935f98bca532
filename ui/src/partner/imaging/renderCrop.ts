// Renders a crop at the kind's output size and encodes it, trying smaller sizes and lower JPEG qualities
// until the result fits the upload limit.
import { cropOutputSize, cropRect, type CropView } from "./cropGeometry";
import { JPEG_FILL, aspectRatio, imageKinds, maxEncodedBytes, type ImageKind } from "./imageKinds";

export const RENDER_SCALES = [1, 0.8, 0.64, 0.512, 0.4096];
export const JPEG_QUALITIES = [0.92, 0.84, 0.74];

export interface Picture {
  naturalWidth: number;
  naturalHeight: number;
}

// The canvas pieces used, so tests can stand in for the web view's canvas.
export interface CanvasLike {
  width: number;
  height: number;
  getContext(kind: "2d"): {
    fillStyle: unknown;
    fillRect(x: number, y: number, w: number, h: number): void;
    drawImage(...args: unknown[]): void;
  } | null;
  toBlob(callback: (blob: Blob | null) => void, type?: string, quality?: number): void;
}

const undecodable = () => new Error("Image cannot be decoded");

function encode(canvas: CanvasLike, type: string, quality?: number): Promise<Blob> {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(undecodable())), type, quality);
  });
}

function readDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === "string" ? resolve(reader.result) : reject(undecodable()));
    reader.onerror = () => reject(undecodable());
    reader.readAsDataURL(blob);
  });
}

const browserCanvas = () => document.createElement("canvas") as unknown as CanvasLike;

export async function renderCroppedImage(
  picture: Picture,
  kind: ImageKind,
  view: CropView,
  createCanvas: () => CanvasLike = browserCanvas,
): Promise<string> {
  const rect = cropRect(picture.naturalWidth, picture.naturalHeight, aspectRatio(kind), view);
  const format = imageKinds[kind].format;
  const qualities = format === "image/png" ? [undefined] : JPEG_QUALITIES;
  for (const scale of RENDER_SCALES) {
    const size = cropOutputSize(kind, rect, scale);
    const canvas = createCanvas();
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext("2d");
    if (!context) throw undecodable();
    if (format === "image/jpeg") {
      context.fillStyle = JPEG_FILL;
      context.fillRect(0, 0, size.width, size.height);
    }
    context.drawImage(picture, rect.x, rect.y, rect.w, rect.h, 0, 0, size.width, size.height);
    for (const quality of qualities) {
      const blob = await encode(canvas, format, quality);
      if (blob.size <= maxEncodedBytes) return readDataUrl(blob);
    }
  }
  throw new Error("Processed image is too large");
}
