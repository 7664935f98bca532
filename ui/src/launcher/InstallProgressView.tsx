import { useTranslation } from "../i18n";
import { progressLine } from "./logic";
import type { Runtime } from "./types";

// The progress block of a running installation or play, and the last runtime error.
export function InstallProgressView({ runtime }: { runtime: Runtime }) {
  const { t } = useTranslation();
  const progress = runtime.progress;
  const total = progress && progress.total > 0 ? progress.total : 0;
  const current = progress?.current ?? 0;
  return (
    <>
      {runtime.installing ? (
        <div className="install-progress" role="status">
          <div>
            {progress?.phase ? progress.phase : t("Preparing…")}
            {total > 0 ? ` ${current}/${total}` : ""}
          </div>
          <progress aria-label={t("Progress")} max={total > 0 ? total : 1} value={current} />
          <small>{progressLine(progress)}</small>
          {progress?.fileName ? <small className="install-progress-file">{progress.fileName}</small> : null}
          {total > 0 ? <small>{Math.max(0, total - current)} Files remaining</small> : null}
        </div>
      ) : null}
      {runtime.error ? (
        <p className="runtime-error" role="alert">
          {runtime.error}
        </p>
      ) : null}
    </>
  );
}
