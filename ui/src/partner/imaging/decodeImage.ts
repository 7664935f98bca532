// Decodes a chosen or fetched picture within the source limits; the picture lives behind an object URL.
import { maxSourceBytes, maxSourcePixels } from "./imageKinds";

export interface DecodedImage {
  image: HTMLImageElement;
  url: string;
}

export async function decodeImageFile(file: Blob): Promise<DecodedImage> {
  if (file.size === 0 || file.size > maxSourceBytes) throw new Error("Choose an image up to 20 MB");
  const url = URL.createObjectURL(file);
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const { naturalWidth: width, naturalHeight: height } = image;
    if (width === 0 || height === 0 || width * height > maxSourcePixels) throw new Error("Image dimensions exceed the allowed size");
    return { image, url };
  } catch (failure) {
    URL.revokeObjectURL(url);
    throw failure;
  }
}
