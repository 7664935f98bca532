import { ArrowRight } from "lucide-react";
import type { Dispatch, FormEvent, SetStateAction } from "react";
import { useTranslation } from "../i18n";
import { ActionButton } from "../shared/portalFrame";
import { ServerFormStep } from "./ServerFormStep";
import { nextRegistrationStep, previousRegistrationStep, registrationSteps, stepCounter, type ServerForm } from "./serverForm";

export interface RegistrationFormProps {
  form: ServerForm;
  setForm: Dispatch<SetStateAction<ServerForm>>;
  step: number;
  setStep: (step: number) => void;
  busy: boolean;
  pendingImages: number;
  token: string;
  onPending: (change: 1 | -1) => void;
  // Saves the draft (step "Links").
  onSave: () => void;
}

export function RegistrationForm(props: RegistrationFormProps) {
  const { t } = useTranslation();
  const { form, step, busy, pendingImages } = props;

  // The web view's own validation has already run when this is called.
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (pendingImages > 0) return;
    if (step === 3) props.onSave();
    else props.setStep(nextRegistrationStep(step, form.kind));
  };

  return (
    <form className="panel wd-registration" onSubmit={submit}>
      <div className="wd-portal-row">
        <h2>{t(registrationSteps[step])}</h2>
        <span className="wd-step-counter">{stepCounter(step)}</span>
      </div>
      <ServerFormStep value={form} set={props.setForm} step={step} token={props.token} onPending={props.onPending} />
      <div className="wd-portal-row">
        {step >= 1 ? <ActionButton label="Back" busy={busy} onClick={() => props.setStep(previousRegistrationStep(step, form.kind))} /> : null}
        <button type="submit" className="primary-button" disabled={busy || pendingImages > 0}>
          {step === 3 ? t("Save draft") : t("Continue")} <ArrowRight size={16} />
        </button>
      </div>
    </form>
  );
}
