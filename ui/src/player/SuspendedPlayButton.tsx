import { LockKeyhole } from "lucide-react";
import { useTranslation } from "../i18n";

// Takes the play button's place on the own server while the player record is missing or holds a ban.
export function SuspendedPlayButton({ unavailable = false }: { unavailable?: boolean }) {
  const { t } = useTranslation();
  return (
    <button type="button" className="punishment-play-button" disabled title={unavailable ? t("Unavailable") : t("Game access suspended")}>
      <LockKeyhole size={19} />
      {unavailable ? t("Checking account…") : t("Game access suspended")}
    </button>
  );
}
