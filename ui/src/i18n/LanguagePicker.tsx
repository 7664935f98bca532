import { Check, ChevronDown } from "lucide-react";
import { useRef, useState, type FocusEvent, type KeyboardEvent, type MouseEvent, type SyntheticEvent } from "react";
import { languages, type LanguageCode } from "./languages";
import { LanguageLabel } from "./LanguageLabel";
import { useTranslation } from "./useTranslation";

export interface LanguagePickerProps {
  value: LanguageCode;
  disabled: boolean;
  onChange: (code: LanguageCode) => void;
}

// The Settings page's language panel: a disclosure whose open state is ours, so a disabled picker can
// refuse to open and a choice can close it and hand the focus back to the summary.
export function LanguagePicker({ value, disabled, onChange }: LanguagePickerProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const summaryRef = useRef<HTMLElement>(null);

  // A picker that becomes disabled closes.
  if (disabled && open) setOpen(false);

  const closeAndFocusSummary = () => {
    setOpen(false);
    summaryRef.current?.focus();
  };

  const toggle = (event: MouseEvent<HTMLElement>) => {
    event.preventDefault();
    if (disabled) return;
    setOpen((current) => !current);
  };

  const choose = (code: LanguageCode) => {
    closeAndFocusSummary();
    if (code !== value) onChange(code);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDetailsElement>) => {
    if (event.key === "Escape" && open) {
      event.preventDefault();
      closeAndFocusSummary();
    }
  };

  // Keeps our state in step should anything else open or close the disclosure.
  const onToggle = (event: SyntheticEvent<HTMLDetailsElement>) => {
    const isOpen = event.currentTarget.open && !disabled;
    if (isOpen !== open) setOpen(isOpen);
    if (event.currentTarget.open !== isOpen) event.currentTarget.open = isOpen;
  };

  const onBlur = (event: FocusEvent<HTMLDetailsElement>) => {
    const next = event.relatedTarget;
    if (!(next instanceof Node) || !event.currentTarget.contains(next)) setOpen(false);
  };

  return (
    <section className="panel settings-panel language-panel">
      <h3>{t("Language")}</h3>
      <div className="data-row">
        <span>{t("Interface language")}</span>
        <details
          className="language-picker"
          open={open}
          onToggle={onToggle}
          onKeyDown={onKeyDown}
          onBlur={onBlur}
        >
          <summary
            ref={summaryRef}
            aria-label={t("Choose language")}
            aria-disabled={disabled ? "true" : undefined}
            onClick={toggle}
          >
            <LanguageLabel code={value} />
            <ChevronDown size={16} aria-hidden="true" />
          </summary>
          <div className="language-menu">
            {languages.map((language) => {
              const current = language.code === value;
              return (
                <button
                  key={language.code}
                  type="button"
                  aria-pressed={current}
                  // Keeps the focus where it is, so pressing does not close the menu through focus-out.
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => choose(language.code)}
                >
                  <LanguageLabel code={language.code} />
                  {current && <Check size={16} aria-hidden="true" />}
                </button>
              );
            })}
          </div>
        </details>
      </div>
    </section>
  );
}
