import { useTranslation } from "../i18n";
import { ActionButton } from "../shared/portalFrame";
import type { ServerForm } from "./serverForm";

export function PublicationPanel({ server, busy, onPublish }: { server: ServerForm; busy: boolean; onPublish: () => void }) {
  const { t } = useTranslation();
  return (
    <section className="panel wd-publication">
      <h3>{t("Review & publish")}</h3>
      <div className="wd-preview">
        {server.artwork ? <img src={server.artwork} alt="" /> : null}
        <h3>{server.name}</h3>
        <p>{server.shortDescription}</p>
        <p>
          {server.host}:{server.port} · {String(server.kind ?? "").toUpperCase()}
        </p>
      </div>
      <div className="wd-portal-row">
        <ActionButton label="Publish server" primary busy={busy} onClick={onPublish} />
      </div>
    </section>
  );
}
