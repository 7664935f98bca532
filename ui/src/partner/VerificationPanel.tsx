import { ShieldCheck } from "lucide-react";
import { useTranslation } from "../i18n";
import { ActionButton } from "../shared/portalFrame";

export interface VerificationPanelProps {
  host: string;
  verificationToken: string;
  busy: boolean;
  onVerify: () => void;
}

export function VerificationPanel({ host, verificationToken, busy, onVerify }: VerificationPanelProps) {
  const { t } = useTranslation();
  return (
    <section className="panel wd-verification">
      <h3>
        <ShieldCheck size={18} /> {t("Verify ownership")}
      </h3>
      <p>
        {"DNS TXT "}
        <code>_wendrel.{host}</code> {"or temporary Minecraft MOTD"}
      </p>
      <pre>wendrel={verificationToken}</pre>
      <div className="wd-portal-row">
        <ActionButton label="Verify" primary busy={busy} onClick={onVerify} />
      </div>
    </section>
  );
}
