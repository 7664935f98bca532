// The profile picture: fetched as a temporary object address, and made from a chosen photo as a small
// JPEG for saving.
import { apiUrl } from "../api/request";
import { joinSignals } from "../api/abort";

export const AVATAR_SIZE = 96;
const AVATAR_BACKGROUND = "#211c32";
const AVATAR_QUALITY = 0.88;

// Resolves to an object address the caller must release, or null when there is no usable JPEG.
// The bytes are read here directly: the shared request layer reads bodies as text.
export async function fetchAvatar(token: string, avatarId: string, signal?: AbortSignal): Promise<string | null> {
  const joined = joinSignals(7_000, signal);
  try {
    const response = await fetch(apiUrl(`/communication/avatar/${encodeURIComponent(avatarId)}`), {
      headers: token ? { Authorization: `Bearer ${token}` } : {},
      signal: joined.signal,
    });
    if (response.status < 200 || response.status > 299) return null;
    if (response.headers.get("Content-Type") !== "image/jpeg") return null;
    const blob = await response.blob();
    if (joined.signal.aborted) return null;
    return URL.createObjectURL(blob);
  } catch {
    return null;
  } finally {
    joined.release();
  }
}

function decode(address: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = address;
  return image.decode().then(() => image);
}

// The centred square of the photo on a 96 × 96 JPEG; the Base64 text without the data-address prefix.
export async function toAvatarJpeg(file: Blob): Promise<string> {
  const address = URL.createObjectURL(file);
  try {
    const image = await decode(address);
    const canvas = document.createElement("canvas");
    canvas.width = AVATAR_SIZE;
    canvas.height = AVATAR_SIZE;
    const context = canvas.getContext("2d");
    if (!context) throw new Error("Image processing unavailable");
    context.fillStyle = AVATAR_BACKGROUND;
    context.fillRect(0, 0, AVATAR_SIZE, AVATAR_SIZE);
    const width = image.naturalWidth;
    const height = image.naturalHeight;
    const side = Math.min(width, height);
    context.drawImage(image, (width - side) / 2, (height - side) / 2, side, side, 0, 0, AVATAR_SIZE, AVATAR_SIZE);
    const data = canvas.toDataURL("image/jpeg", AVATAR_QUALITY);
    return data.slice(data.indexOf(",") + 1);
  } finally {
    URL.revokeObjectURL(address);
  }
}
