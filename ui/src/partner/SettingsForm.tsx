import type { Dispatch, FormEvent, SetStateAction } from "react";
import { useTranslation } from "../i18n";
import { ActionButton } from "../shared/portalFrame";
import { ServerFormStep } from "./ServerFormStep";
import type { PortalSection, ServerForm } from "./serverForm";

// The registration steps each settings section edits.
export const SECTION_STEPS: Partial<Record<PortalSection, number[]>> = {
  "Server settings": [0, 1],
  Appearance: [0],
  Modpacks: [2],
  Links: [3],
};

export interface SettingsFormProps {
  section: PortalSection;
  form: ServerForm;
  setForm: Dispatch<SetStateAction<ServerForm>>;
  busy: boolean;
  pendingImages: number;
  token: string;
  onPending: (change: 1 | -1) => void;
  onSave: () => void;
  onProbe: () => void;
}

export function SettingsForm({ section, form, setForm, busy, pendingImages, token, onPending, onSave, onProbe }: SettingsFormProps) {
  const { t } = useTranslation();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (pendingImages > 0) return;
    onSave();
  };
  return (
    <form className="panel wd-settings" onSubmit={submit}>
      <h3>{t(section)}</h3>
      {(SECTION_STEPS[section] ?? []).map((step) => (
        <ServerFormStep key={step} value={form} set={setForm} step={step} editing token={token} onPending={onPending} />
      ))}
      <div className="wd-portal-row">
        <button type="submit" className="primary-button" disabled={busy || pendingImages > 0}>
          {"Save changes"}
        </button>
        {section === "Server settings" ? <ActionButton label="Test connection" busy={busy} onClick={onProbe} /> : null}
      </div>
    </form>
  );
}
