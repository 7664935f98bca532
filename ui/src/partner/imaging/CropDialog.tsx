import { Crop, Move, RotateCcw, X, ZoomIn } from "lucide-react";
import { useEffect, useId, useRef, useState, type CSSProperties, type KeyboardEvent as ReactKeyboardEvent, type PointerEvent } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "../../i18n";
import { MAX_ZOOM, MIN_ZOOM, cropRect, initialCropView, normalizeCropView, panCropView, type CropView } from "./cropGeometry";
import { aspectRatio, imageKinds, type ImageKind } from "./imageKinds";
import "./imaging.css";
import { useLatest } from "../../shared/useLatest";

export const KEY_PAN_STEP = 0.025;

const KEY_PANS: Record<string, [number, number]> = {
  ArrowLeft: [-KEY_PAN_STEP, 0],
  ArrowRight: [KEY_PAN_STEP, 0],
  ArrowUp: [0, -KEY_PAN_STEP],
  ArrowDown: [0, KEY_PAN_STEP],
};

export interface CropDialogProps {
  image: HTMLImageElement;
  kind: ImageKind;
  label: string;
  initial: CropView;
  busy: boolean;
  error: string;
  onCancel: () => void;
  onApply: (view: CropView) => void;
}

interface Drag {
  pointerId: number;
  startX: number;
  startY: number;
  view: CropView;
}

export function CropDialog({ image, kind, label, initial, busy, error, onCancel, onApply }: CropDialogProps) {
  const { t } = useTranslation();
  const dialog = useRef<HTMLDialogElement>(null);
  const frame = useRef<HTMLDivElement>(null);
  const drag = useRef<Drag | null>(null);
  const [dragging, setDragging] = useState(false);
  const [view, setView] = useState<CropView>(initial);
  const helpId = useId();
  const width = image.naturalWidth;
  const height = image.naturalHeight;
  const ratio = aspectRatio(kind);
  const format = imageKinds[kind];
  const busyRef = useLatest(busy);
  const cancelRef = useLatest(onCancel);

  // Opens as a modal the moment it exists; if the web view closes it on its own, it opens again, since
  // only Cancel may end the crop.
  useEffect(() => {
    const element = dialog.current;
    if (!element) return;
    if (!element.open) element.showModal();
    let removed = false;
    const reopen = () => {
      if (!removed && !element.open) element.showModal();
    };
    const cancel = (event: Event) => {
      event.preventDefault();
      if (!busyRef.current) cancelRef.current();
    };
    // Handling Escape here keeps the web view from closing the dialog after repeated presses.
    const escape = (event: KeyboardEvent) => {
      if (event.key === "Escape") cancel(event);
    };
    element.addEventListener("close", reopen);
    element.addEventListener("cancel", cancel);
    // On the window: while busy the focused button is disabled and focus may sit outside the dialog.
    window.addEventListener("keydown", escape, true);
    return () => {
      removed = true;
      element.removeEventListener("close", reopen);
      element.removeEventListener("cancel", cancel);
      window.removeEventListener("keydown", escape, true);
      if (element.open) element.close();
    };
  }, [busyRef, cancelRef]);

  const rect = cropRect(width, height, ratio, view);
  const pictureStyle: CSSProperties = {
    width: `${(width / rect.w) * 100}%`,
    height: `${(height / rect.h) * 100}%`,
    left: `${(-rect.x / rect.w) * 100}%`,
    top: `${(-rect.y / rect.h) * 100}%`,
  };

  const pointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (busy) return;
    if (event.pointerType === "mouse" && event.button !== 0) return;
    const element = event.currentTarget;
    element.focus();
    element.setPointerCapture(event.pointerId);
    drag.current = { pointerId: event.pointerId, startX: event.clientX, startY: event.clientY, view };
    setDragging(true);
  };
  const pointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    const box = event.currentTarget.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return;
    // Always from the start of the drag, so rounding never accumulates.
    setView(
      panCropView(width, height, ratio, current.view, (event.clientX - current.startX) / box.width, (event.clientY - current.startY) / box.height),
    );
  };
  const pointerEnd = (event: PointerEvent<HTMLDivElement>) => {
    if (drag.current?.pointerId !== event.pointerId) return;
    drag.current = null;
    setDragging(false);
  };
  const keyDown = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    const pan = KEY_PANS[event.key];
    if (!pan || busy) return;
    event.preventDefault();
    setView((current) => panCropView(width, height, ratio, current, pan[0], pan[1]));
  };

  return createPortal(
    <dialog ref={dialog} className="wd-crop-dialog" aria-labelledby={`${helpId}-title`}>
      <header className="wd-crop-header">
        <div>
          <h2 id={`${helpId}-title`}>
            <Crop size={21} /> {t("Crop image")}
          </h2>
          <p>
            {t(label)} · {format.width} × {format.height}
          </p>
        </div>
        <button type="button" className="icon-button" aria-label={t("Cancel")} title={t("Cancel")} disabled={busy} onClick={onCancel}>
          <X size={20} />
        </button>
      </header>
      <div className="wd-crop-body">
        <p className="wd-crop-help" id={helpId}>
          <Move size={16} />
          {t("Drag to position the image. Use zoom to adjust the crop.")}
        </p>
        <div
          ref={frame}
          className={`wd-crop-frame${dragging ? " dragging" : ""}`}
          style={{ "--crop-ratio": ratio } as CSSProperties}
          role="group"
          tabIndex={0}
          aria-label={t("Image crop preview")}
          aria-describedby={helpId}
          onPointerDown={pointerDown}
          onPointerMove={pointerMove}
          onPointerUp={pointerEnd}
          onPointerCancel={pointerEnd}
          onLostPointerCapture={pointerEnd}
          onKeyDown={keyDown}
        >
          <img src={image.src} alt="" draggable={false} style={pictureStyle} />
          <div className="wd-crop-guides" aria-hidden="true" />
        </div>
        <div className="wd-crop-controls">
          <label>
            <span>
              <ZoomIn size={17} />
              {t("Zoom")}
            </span>
            <input
              type="range"
              min={MIN_ZOOM}
              max={MAX_ZOOM}
              step={0.01}
              value={view.zoom}
              disabled={busy}
              onChange={(event) => setView(normalizeCropView(width, height, ratio, { ...view, zoom: Number(event.target.value) }))}
            />
            <output>{Math.round(view.zoom * 100)}%</output>
          </label>
          <button type="button" className="secondary-button" disabled={busy} onClick={() => setView(initialCropView)}>
            <RotateCcw size={15} />
            {t("Reset crop")}
          </button>
        </div>
        {error ? (
          <p className="wd-crop-error" role="alert">
            {t(error)}
          </p>
        ) : null}
      </div>
      <footer className="wd-crop-footer">
        <button type="button" className="secondary-button" disabled={busy} onClick={onCancel}>
          {t("Cancel")}
        </button>
        <button type="button" className="primary-button" disabled={busy} onClick={() => onApply(view)}>
          <Crop size={17} />
          {busy ? t("Uploading image…") : t("Use crop")}
        </button>
      </footer>
    </dialog>,
    document.body,
  );
}
