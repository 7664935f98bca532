import { Crop, ImagePlus, Upload, X } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ChangeEvent } from "react";
import { useTranslation } from "../../i18n";
import { catalogRequest } from "../../api/catalogRequest";
import { CropDialog } from "./CropDialog";
import { initialCropView, type CropView } from "./cropGeometry";
import { decodeImageFile, type DecodedImage } from "./decodeImage";
import { fetchStoredImage } from "./fetchStoredImage";
import { FILE_ACCEPT, IMAGE_OPERATION_TIMEOUT_MS, imageKinds, isAcceptedFile, type ImageKind } from "./imageKinds";
import { renderCroppedImage } from "./renderCrop";
import { readAnswer } from "../../api/schema";
import { assetAnswerSchema } from "../partnerSchema";
import "./imaging.css";
import { useLatest } from "../../shared/useLatest";

export interface ImageFieldProps {
  kind: ImageKind;
  // English text key of the field.
  label: string;
  value: string | null;
  token: string;
  onChange: (value: string | null) => void;
  onPending: (change: 1 | -1) => void;
}

interface PendingCrop {
  source: DecodedImage;
  view: CropView;
}

interface LastUpload extends PendingCrop {
  uploadedUrl: string;
}

const TIMEOUT_REASON = "timeout";
const GONE_REASON = "unmounted";
const TIMED_OUT = "Image upload timed out. Try again.";

const shown = (value: string | null): value is string => typeof value === "string" && value.startsWith("https://");

export function ImageField({ kind, label, value, token, onChange, onPending }: ImageFieldProps) {
  const { t } = useTranslation();
  const format = imageKinds[kind];
  const [working, setWorking] = useState(false);
  const [pendingCrop, setPendingCrop] = useState<PendingCrop | null>(null);
  const [error, setError] = useState("");
  const [failedPreview, setFailedPreview] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const workingRef = useRef(false);
  const controller = useRef<AbortController | null>(null);
  const urls = useRef(new Set<string>());
  const lastUpload = useRef<LastUpload | null>(null);
  const pendingRef = useLatest(pendingCrop);
  const onPendingRef = useLatest(onPending);

  const release = useCallback((source: DecodedImage | undefined) => {
    if (!source) return;
    URL.revokeObjectURL(source.url);
    urls.current.delete(source.url);
  }, []);

  useEffect(() => {
    const held = urls.current;
    return () => {
      controller.current?.abort(GONE_REASON);
      for (const url of held) URL.revokeObjectURL(url);
      held.clear();
    };
  }, []);

  // One operation at a time, within the time limit; a field that went away leaves its state alone.
  const run = useCallback(async (operation: (signal: AbortSignal) => Promise<void>) => {
    if (workingRef.current) return;
    workingRef.current = true;
    setWorking(true);
    setError("");
    onPendingRef.current(1);
    const mine = new AbortController();
    controller.current = mine;
    let timedOut = false;
    const timer = window.setTimeout(() => {
      timedOut = true;
      mine.abort(TIMEOUT_REASON);
    }, IMAGE_OPERATION_TIMEOUT_MS);
    const gone = () => mine.signal.aborted && mine.signal.reason !== TIMEOUT_REASON;
    try {
      await operation(mine.signal);
      if (timedOut) throw new Error(TIMED_OUT);
    } catch (failure) {
      if (!gone()) {
        if (timedOut) setError(TIMED_OUT);
        else if (failure instanceof Error || failure instanceof DOMException) setError(failure.message);
        else setError("Image upload failed");
      }
    } finally {
      window.clearTimeout(timer);
      controller.current = null;
      onPendingRef.current(-1);
      if (!gone()) {
        workingRef.current = false;
        setWorking(false);
      }
    }
  }, [onPendingRef]);

  const openSource = (source: DecodedImage, signal: AbortSignal) => {
    if (signal.aborted) {
      URL.revokeObjectURL(source.url);
      return;
    }
    urls.current.add(source.url);
    setPendingCrop({ source, view: initialCropView });
  };

  const chooseFile = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Emptied so that choosing the same file again still reports a change.
    event.target.value = "";
    if (!file) return;
    void run(async (signal) => {
      if (!isAcceptedFile(file)) throw new Error("Use a PNG, JPEG or WebP image");
      openSource(await decodeImageFile(file), signal);
    });
  };

  const adjust = () => {
    const last = lastUpload.current;
    if (last && last.uploadedUrl === value) {
      setError("");
      setPendingCrop({ source: last.source, view: last.view });
      return;
    }
    if (!shown(value)) return;
    void run(async (signal) => {
      const body = await fetchStoredImage(value, signal);
      openSource(await decodeImageFile(body), signal);
    });
  };

  const apply = (view: CropView) => {
    void run(async (signal) => {
      const crop = pendingRef.current;
      if (!crop) return;
      const image = await renderCroppedImage(crop.source.image, kind, view);
      if (signal.aborted) return;
      const raw = await catalogRequest(token, "/partner/assets", {
        method: "POST",
        body: JSON.stringify({ kind, image }),
        signal,
      });
      if (signal.aborted) return;
      const answer = readAnswer(assetAnswerSchema, raw);
      if (!answer) throw new Error("Request failed");
      const last = lastUpload.current;
      if (last && last.source !== crop.source) release(last.source);
      lastUpload.current = { source: crop.source, view, uploadedUrl: answer.url };
      onChange(answer.url);
      setPendingCrop(null);
    });
  };

  const cancel = () => {
    const crop = pendingRef.current;
    if (crop && crop.source !== lastUpload.current?.source) release(crop.source);
    setPendingCrop(null);
    setError("");
  };

  const forgetUpload = () => {
    release(lastUpload.current?.source);
    lastUpload.current = null;
  };

  const previewShown = shown(value) && failedPreview !== value;

  return (
    <section className="wd-image-field" aria-label={t(label)}>
      <div className="wd-image-label">
        <strong>{t(label)}</strong>
        <small>
          {format.width} × {format.height}
        </small>
      </div>
      <div className={`wd-image-preview wd-image-${kind}`}>
        {previewShown ? <img src={value} alt={t(label)} onError={() => setFailedPreview(value)} /> : <ImagePlus size={27} />}
      </div>
      <div className="wd-image-actions">
        <button type="button" className="secondary-button" disabled={working} onClick={() => fileInput.current?.click()}>
          <Upload size={15} />
          {working ? t("Working…") : t("Choose image")}
        </button>
        {value ? (
          <button
            type="button"
            className="wd-image-remove"
            aria-label={t("Remove image")}
            title={t("Remove image")}
            disabled={working}
            onClick={() => {
              forgetUpload();
              onChange(null);
              setError("");
            }}
          >
            <X size={17} />
          </button>
        ) : null}
        <input ref={fileInput} type="file" accept={FILE_ACCEPT} hidden onChange={chooseFile} />
      </div>
      {previewShown ? (
        <button type="button" className="secondary-button wd-image-adjust" disabled={working} onClick={adjust}>
          <Crop size={15} />
          {t("Adjust crop")}
        </button>
      ) : null}
      {error && !pendingCrop ? (
        <p className="wd-image-error" role="alert">
          <small>{t(error)}</small>
        </p>
      ) : null}
      <details>
        <summary>{t("Use an image URL")}</summary>
        <input
          type="url"
          aria-label={`${t(label)} URL`}
          placeholder="https://"
          disabled={working}
          value={value ?? ""}
          onChange={(event) => {
            forgetUpload();
            onChange(event.target.value === "" ? null : event.target.value);
            setError("");
          }}
        />
      </details>
      {pendingCrop ? (
        <CropDialog
          key={pendingCrop.source.url}
          image={pendingCrop.source.image}
          kind={kind}
          label={label}
          initial={pendingCrop.view}
          busy={working}
          error={error}
          onCancel={cancel}
          onApply={apply}
        />
      ) : null}
    </section>
  );
}
