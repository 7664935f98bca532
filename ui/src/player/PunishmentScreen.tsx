import { ShieldExclamationPoint } from "lucide-react";
import { useTranslation } from "../i18n";
import { localDateTime } from "../shared/dates";
import type { Ban } from "./types";

// Shown on the own server's hero while the player's game access is suspended. The appeal hands the
// shell this ban's id, which opens the tickets page as an appeal of it.
export function PunishmentScreen({ punishment, onAppeal }: { punishment: Ban | null | undefined; onAppeal: (punishmentId: string) => void }) {
  const { t, language } = useTranslation();
  if (!punishment) return null;
  const expires = punishment.expiresAt === null || punishment.expiresAt === undefined ? t("Permanent") : localDateTime(punishment.expiresAt, language);
  return (
    <section className="punishment-screen" role="alert">
      <ShieldExclamationPoint size={58} className="punishment-shield" />
      <h2>{t("Game access suspended")}</h2>
      <h3>POLTARU Moderation</h3>
      <div className="punishment-details">
        <p>
          {t("Reason")} · {punishment.reason}
        </p>
        <p>
          {t("Duration")} · {punishment.duration}
        </p>
        <p>
          {t("Expires")} · {expires}
        </p>
        <p>
          {t("Punishment ID")} #{punishment.punishmentId}
        </p>
        <button type="button" onClick={() => onAppeal(String(punishment.punishmentId ?? ""))}>
          {t("Appeal with a ticket")}
        </button>
      </div>
    </section>
  );
}
