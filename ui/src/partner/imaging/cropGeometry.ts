// Crop rectangles in source pixels. Nothing here rounds but the output size.
import { imageKinds, type ImageKind } from "./imageKinds";

export interface CropView {
  // 1 shows the largest crop; 5 a crop five times smaller.
  zoom: number;
  // The crop's centre as fractions of the source's width and height.
  centerX: number;
  centerY: number;
}

export interface CropRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const MIN_ZOOM = 1;
export const MAX_ZOOM = 5;
export const initialCropView: CropView = Object.freeze({ zoom: 1, centerX: 0.5, centerY: 0.5 });

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function cropRect(width: number, height: number, ratio: number, view: CropView): CropRect {
  const w = Math.min(width, height * ratio) / clamp(view.zoom, MIN_ZOOM, MAX_ZOOM);
  const h = w / ratio;
  return {
    x: clamp(view.centerX * width - w / 2, 0, Math.max(0, width - w)),
    y: clamp(view.centerY * height - h / 2, 0, Math.max(0, height - h)),
    w,
    h,
  };
}

// Moves a centre that would push the crop out of the picture to the nearest one that does not.
export function normalizeCropView(width: number, height: number, ratio: number, view: CropView): CropView {
  const zoom = clamp(view.zoom, MIN_ZOOM, MAX_ZOOM);
  const rect = cropRect(width, height, ratio, { ...view, zoom });
  return { zoom, centerX: (rect.x + rect.w / 2) / width, centerY: (rect.y + rect.h / 2) / height };
}

// dx and dy are fractions of the crop (the frame shows it at full size): a positive dx moves the picture
// to the right under the frame.
export function panCropView(width: number, height: number, ratio: number, view: CropView, dx: number, dy: number): CropView {
  const rect = cropRect(width, height, ratio, view);
  return normalizeCropView(width, height, ratio, {
    zoom: view.zoom,
    centerX: (rect.x + rect.w / 2 - dx * rect.w) / width,
    centerY: (rect.y + rect.h / 2 - dy * rect.h) / height,
  });
}

// Keeps the exact ratio, never exceeds the kind's size, never enlarges the crop, and is at least one unit.
export function cropOutputSize(kind: ImageKind, rect: CropRect, scale = 1): { width: number; height: number } {
  const format = imageKinds[kind];
  const units = Math.max(
    1,
    Math.floor(Math.min(format.width / format.unitX, format.height / format.unitY, rect.w / format.unitX, rect.h / format.unitY) * scale),
  );
  return { width: units * format.unitX, height: units * format.unitY };
}
