// Fetches an uploaded picture again so its crop can be adjusted; any problem reads as one text, because
// the partner's way out is the same: choose the original file.
import { acceptedImageTypes, maxSourceBytes, mediaType } from "./imageKinds";

// Reads the body chunk by chunk and gives up as soon as it passes `limit` bytes, so a picture of unknown
// (or untruthful) length is never read whole first.
export async function readCapped(response: Response, limit: number, type: string): Promise<Blob> {
  const reader = response.body?.getReader();
  if (!reader) return new Blob([], { type });
  const chunks: Uint8Array[] = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.byteLength;
    if (total > limit) {
      await reader.cancel().catch(() => undefined);
      throw new Error("too large");
    }
    chunks.push(value);
  }
  return new Blob(chunks as BlobPart[], { type });
}

export async function fetchStoredImage(url: string, signal: AbortSignal): Promise<Blob> {
  const refusal = () => new Error("Choose the original image file to adjust its crop.");
  try {
    const response = await fetch(url, { credentials: "omit", signal });
    if (response.status < 200 || response.status > 299) throw refusal();
    const length = response.headers.get("content-length");
    if (length !== null && Number(length) > maxSourceBytes) throw refusal();
    const type = mediaType(response.headers.get("content-type"));
    if (!acceptedImageTypes.includes(type)) throw refusal();
    return await readCapped(response, maxSourceBytes, type);
  } catch {
    throw refusal();
  }
}
