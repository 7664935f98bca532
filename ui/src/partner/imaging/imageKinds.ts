// The three server pictures, their fixed output sizes and the limits of choosing and uploading them.

export type ImageKind = "logo" | "artwork" | "background";

export interface ImageKindSpec {
  kind: ImageKind;
  width: number;
  height: number;
  // The ratio in whole units; every output size is a whole multiple of it.
  unitX: number;
  unitY: number;
  format: "image/png" | "image/jpeg";
}

export const imageKinds: Record<ImageKind, ImageKindSpec> = {
  logo: { kind: "logo", width: 512, height: 512, unitX: 1, unitY: 1, format: "image/png" },
  artwork: { kind: "artwork", width: 1600, height: 640, unitX: 5, unitY: 2, format: "image/jpeg" },
  background: { kind: "background", width: 1920, height: 720, unitX: 8, unitY: 3, format: "image/jpeg" },
};

export function aspectRatio(kind: ImageKind): number {
  return imageKinds[kind].width / imageKinds[kind].height;
}

export const maxSourceBytes = 20_000_000;
export const maxSourcePixels = 40_000_000;
export const maxEncodedBytes = 1_000_000;
export const acceptedImageTypes: readonly string[] = ["image/png", "image/jpeg", "image/webp"];
export const IMAGE_OPERATION_TIMEOUT_MS = 45_000;
// What JPEG pictures are drawn over, so transparent parts do not turn black.
export const JPEG_FILL = "#171820";
export const FILE_ACCEPT = "image/png,image/jpeg,image/webp,.png,.jpg,.jpeg,.webp";

// A file without a media type is judged by its name.
export function isAcceptedFile(file: { type: string; name: string }): boolean {
  if (acceptedImageTypes.includes(file.type)) return true;
  return file.type === "" && /\.(png|jpe?g|webp)$/i.test(file.name);
}

// The media type of a fetched body, without parameters.
export function mediaType(contentType: string | null): string {
  return (contentType ?? "").split(";")[0].trim().toLowerCase();
}
