// Fetches an uploaded picture again so its crop can be adjusted; any problem reads as one text, because
// the partner's way out is the same: choose the original file.
import { acceptedImageTypes, maxSourceBytes, mediaType } from "./imageKinds";

export async function fetchStoredImage(url: string, signal: AbortSignal): Promise<Blob> {
  const refusal = () => new Error("Choose the original image file to adjust its crop.");
  try {
    const response = await fetch(url, { credentials: "omit", signal });
    if (response.status < 200 || response.status > 299) throw refusal();
    const length = response.headers.get("content-length");
    if (length !== null && Number(length) > maxSourceBytes) throw refusal();
    if (!acceptedImageTypes.includes(mediaType(response.headers.get("content-type")))) throw refusal();
    return await response.blob();
  } catch {
    throw refusal();
  }
}
