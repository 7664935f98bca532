import type { FormEvent } from "react";
import { useTranslation } from "../i18n";
import type { CatalogServer } from "./types";

export const REPORT_REASON_LIMIT = 1000;

export interface ReportFormProps {
  server: CatalogServer;
  reason: string;
  sending: boolean;
  onReason: (text: string) => void;
  onCancel: () => void;
  onSend: () => void;
}

export function ReportForm({ server, reason, sending, onReason, onCancel, onSend }: ReportFormProps) {
  const { t } = useTranslation();
  const blank = reason.trim() === "";
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSend();
  };
  return (
    <form className="wd-report" onSubmit={submit}>
      <label>
        <span>
          {"Report server"} · {server.name}
        </span>
        <textarea
          autoFocus
          required
          maxLength={REPORT_REASON_LIMIT}
          value={reason}
          onChange={(event) => onReason(event.target.value)}
        />
      </label>
      <div className="wd-report-actions">
        <button type="button" className="secondary-button" disabled={sending} onClick={onCancel}>
          {t("Cancel")}
        </button>
        <button type="submit" className="primary-button" disabled={sending || blank}>
          {t("Send")}
        </button>
      </div>
    </form>
  );
}
