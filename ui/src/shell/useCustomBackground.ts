import { useCallback, useEffect, useRef, useState } from "react";
import { fsMkdir, fsReadDir, fsReadFile, fsStat } from "../bridge";
import { scanBackgrounds, type BackgroundScanDeps } from "./backgroundScan";

export const BACKGROUND_SCAN_MS = 4_000;

export const browserScanDeps: BackgroundScanDeps = {
  mkdir: fsMkdir,
  readDir: fsReadDir,
  stat: fsStat,
  readFile: fsReadFile,
  createUrl: (bytes) => URL.createObjectURL(new Blob([bytes as BlobPart], { type: "image/png" })),
  revokeUrl: (url) => URL.revokeObjectURL(url),
  decode: async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
  },
};

export interface CustomBackground {
  url: string;
  name: string;
  scan: () => void;
}

// Scans on mount, every 4 s and on demand; scans are not serialised: the last to finish wins and each
// releases the address it replaces.
export function useCustomBackground(deps: BackgroundScanDeps = browserScanDeps): CustomBackground {
  const [shown, setShown] = useState({ url: "", name: "" });
  const held = useRef({ url: "", signature: "" });
  const mounted = useRef(true);

  const scan = useCallback(() => {
    scanBackgrounds(deps, held.current.signature).then(
      (result) => {
        if (!mounted.current) {
          if (result.kind === "picture") deps.revokeUrl(result.url);
          return;
        }
        // No picture before and none now: nothing to release or to show, and no render to schedule.
        if (result.kind === "unchanged" || (result.kind === "none" && held.current.url === "")) return;
        if (held.current.url) deps.revokeUrl(held.current.url);
        if (result.kind === "none") {
          held.current = { url: "", signature: "" };
          setShown({ url: "", name: "" });
        } else {
          held.current = { url: result.url, signature: result.signature };
          setShown({ url: result.url, name: result.name });
        }
      },
      (failure) => console.error("Background:", failure),
    );
  }, [deps]);

  useEffect(() => {
    mounted.current = true;
    scan();
    const timer = setInterval(scan, BACKGROUND_SCAN_MS);
    return () => {
      mounted.current = false;
      clearInterval(timer);
      if (held.current.url) deps.revokeUrl(held.current.url);
      held.current = { url: "", signature: "" };
    };
  }, [scan, deps]);

  return { url: shown.url, name: shown.name, scan };
}
