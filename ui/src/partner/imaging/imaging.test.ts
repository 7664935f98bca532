import { describe, expect, it, vi } from "vitest";
import { cropOutputSize, cropRect, initialCropView, normalizeCropView, panCropView } from "./cropGeometry";
import { aspectRatio, isAcceptedFile, type ImageKind } from "./imageKinds";
import { renderCroppedImage, type CanvasLike } from "./renderCrop";
import { fetchStoredImage } from "./fetchStoredImage";

const rectFor = (kind: ImageKind, width: number, height: number, zoom = 1) =>
  cropRect(width, height, aspectRatio(kind), { ...initialCropView, zoom });

describe("crop geometry", () => {
  it.each([
    ["300 × 300 logo source", "logo", 300, 300, 1, [300, 300]],
    ["100 × 40 card image source", "artwork", 100, 40, 1, [100, 40]],
    ["10000 × 10 logo source allows only 10 × 10", "logo", 10000, 10, 1, [10, 10]],
    ["a large logo source stops at 512", "logo", 4000, 3000, 1, [512, 512]],
    ["a large card image stops at 1600 × 640", "artwork", 4000, 3000, 1, [1600, 640]],
    ["zoom 5 below one unit still gives 1 × 1", "logo", 3, 3, 5, [1, 1]],
    ["zoom 5 below one unit still gives 5 × 2", "artwork", 10, 4, 5, [5, 2]],
    ["zoom 5 below one unit still gives 8 × 3", "background", 16, 6, 5, [8, 3]],
  ] as const)("%s", (_name, kind, width, height, zoom, [ow, oh]) => {
    const size = cropOutputSize(kind, rectFor(kind, width, height, zoom));
    expect([size.width, size.height]).toEqual([ow, oh]);
  });

  it.each([
    ["logo", [512, 409, 327, 262, 209]],
    ["artwork", [1600, 1280, 1020, 815, 655]],
    ["background", [1920, 1536, 1224, 976, 784]],
  ] as const)("sizes tried for a large %s", (kind, widths) => {
    const rect = rectFor(kind, 8000, 8000);
    expect([1, 0.8, 0.64, 0.512, 0.4096].map((scale) => cropOutputSize(kind, rect, scale).width)).toEqual(widths);
  });

  it("dragging past the edge stops at the edge", () => {
    const view = panCropView(1000, 500, 1, { zoom: 2, centerX: 0.5, centerY: 0.5 }, 10, 10);
    const rect = cropRect(1000, 500, 1, view);
    expect(rect.x).toBe(0);
    expect(rect.y).toBe(0);
    expect(view.centerX).toBeCloseTo(0.125);
  });

  it("a positive dx moves the picture right under the frame (the crop moves left)", () => {
    const start = { zoom: 2, centerX: 0.5, centerY: 0.5 };
    expect(panCropView(1000, 1000, 1, start, 0.1, 0).centerX).toBeCloseTo(0.5 - 0.1 * 0.5);
  });

  it("zooming out at the edge moves the centre back inside", () => {
    const atEdge = { zoom: 4, centerX: 0.95, centerY: 0.5 };
    const out = normalizeCropView(1000, 1000, 1, { ...atEdge, zoom: 1 });
    expect(out).toEqual({ zoom: 1, centerX: 0.5, centerY: 0.5 });
    expect(normalizeCropView(1000, 1000, 1, { zoom: 9, centerX: 0.5, centerY: 0.5 }).zoom).toBe(5);
  });
});

describe("accepted files", () => {
  it.each([
    ["a PNG", "image/png", "x.bin", true],
    ["a WebP", "image/webp", "x", true],
    ["a GIF", "image/gif", "x.png", false],
    ["logo.PNG without a type", "", "logo.PNG", true],
    ["logo.jpeg without a type", "", "logo.jpeg", true],
    ["logo.gif without a type", "", "logo.gif", false],
  ])("%s", (_name, type, name, accepted) => {
    expect(isAcceptedFile({ type, name })).toBe(accepted);
  });
});

// A canvas whose encodings have the sizes given by `sizeOf`.
function fakeCanvases(sizeOf: (width: number, type: string, quality?: number) => number) {
  const calls: { width: number; height: number; type: string; quality?: number }[] = [];
  const fills: string[] = [];
  const create = (): CanvasLike => {
    const canvas: CanvasLike = {
      width: 0,
      height: 0,
      getContext: () => ({
        fillStyle: "",
        fillRect() {
          fills.push(String(this.fillStyle));
        },
        drawImage() {},
      }),
      toBlob(callback, type = "image/png", quality) {
        calls.push({ width: canvas.width, height: canvas.height, type, quality });
        callback(new Blob([new Uint8Array(sizeOf(canvas.width, type, quality))], { type }));
      },
    };
    return canvas;
  };
  return { create, calls, fills };
}

describe("renderCroppedImage", () => {
  const big = { naturalWidth: 5000, naturalHeight: 5000 };

  it("a JPEG kind fills #171820 and steps down quality before size", async () => {
    const fake = fakeCanvases((width, _type, quality) => (width === 1600 && quality === 0.74 ? 900_000 : 2_000_000));
    const url = await renderCroppedImage(big, "artwork", initialCropView, fake.create);
    expect(url.startsWith("data:image/jpeg;base64,")).toBe(true);
    expect(fake.calls.map((call) => call.quality)).toEqual([0.92, 0.84, 0.74]);
    expect(fake.fills).toEqual(["#171820"]);
  });

  it("a logo is one PNG per size, without a fill", async () => {
    const fake = fakeCanvases((width) => (width === 262 ? 1_000_000 : 1_000_001));
    const url = await renderCroppedImage(big, "logo", initialCropView, fake.create);
    expect(url.startsWith("data:image/png;base64,")).toBe(true);
    expect(fake.calls.map((call) => `${call.width}×${call.height}:${call.type}`)).toEqual([
      "512×512:image/png",
      "409×409:image/png",
      "327×327:image/png",
      "262×262:image/png",
    ]);
    expect(fake.fills).toEqual([]);
  });

  it("fails after 15 JPEG encodings that do not fit", async () => {
    const fake = fakeCanvases(() => 1_000_001);
    await expect(renderCroppedImage(big, "background", initialCropView, fake.create)).rejects.toThrow("Processed image is too large");
    expect(fake.calls).toHaveLength(15);
  });

  it("no drawing context or an empty encoding reads as undecodable", async () => {
    const noContext = (): CanvasLike => ({ width: 0, height: 0, getContext: () => null, toBlob: () => undefined });
    await expect(renderCroppedImage(big, "logo", initialCropView, noContext)).rejects.toThrow("Image cannot be decoded");
    const empty = (): CanvasLike => ({
      width: 0,
      height: 0,
      getContext: () => ({ fillStyle: "", fillRect() {}, drawImage() {} }),
      toBlob: (callback) => callback(null),
    });
    await expect(renderCroppedImage(big, "logo", initialCropView, empty)).rejects.toThrow("Image cannot be decoded");
  });
});

describe("stored picture for a new crop", () => {
  // A body of `chunks` chunks of 1 MB, sent without a length; counts how many chunks were pulled.
  function streamedPicture(chunks: number) {
    let pulled = 0;
    const body = new ReadableStream<Uint8Array>({
      pull(controller) {
        if (pulled === chunks) return controller.close();
        pulled += 1;
        controller.enqueue(new Uint8Array(1_000_000));
      },
    });
    return { response: new Response(body, { headers: { "content-type": "image/png" } }), pulled: () => pulled };
  }

  it("stops reading a body without a length as soon as it passes 20,000,000 bytes", async () => {
    const picture = streamedPicture(500);
    vi.stubGlobal("fetch", vi.fn(async () => picture.response));
    try {
      await expect(fetchStoredImage("https://assets.wendrel.test/a.png", new AbortController().signal)).rejects.toThrow(
        "Choose the original image file to adjust its crop.",
      );
      expect(picture.pulled()).toBeLessThanOrEqual(22);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("reads a picture of exactly 20,000,000 bytes whole", async () => {
    const picture = streamedPicture(20);
    vi.stubGlobal("fetch", vi.fn(async () => picture.response));
    try {
      const blob = await fetchStoredImage("https://assets.wendrel.test/a.png", new AbortController().signal);
      expect(blob.size).toBe(20_000_000);
      expect(blob.type).toBe("image/png");
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
