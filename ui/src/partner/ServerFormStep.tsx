import type { Dispatch, ReactNode, SetStateAction } from "react";
import { useTranslation } from "../i18n";
import { ImageField } from "./imaging/ImageField";
import type { ImageKind } from "./imaging/imageKinds";
import { LOADERS, parseListText, partnerLinkFields, withKind, type ServerForm, type ServerKind } from "./serverForm";

export interface ServerFormStepProps {
  value: ServerForm;
  // Updates go through the current form, so a late image upload never drops edits made meanwhile.
  set: Dispatch<SetStateAction<ServerForm>>;
  step: number;
  editing?: boolean;
  token: string;
  onPending: (change: 1 | -1) => void;
}

type TextKey = "name" | "slug" | "shortDescription" | "language" | "category" | "host" | "minecraftVersion" | "loaderVersion";
type ListKey = "keywords" | "languages" | "supportedVersions";

const IMAGE_FIELDS: { kind: ImageKind; label: string }[] = [
  { kind: "logo", label: "Server logo" },
  { kind: "artwork", label: "Card image" },
  { kind: "background", label: "Hero background" },
];

export function ServerFormStep({ value, set, step, editing = false, token, onPending }: ServerFormStepProps) {
  const { t } = useTranslation();
  const patch = (changes: Partial<ServerForm>) => set((current) => ({ ...current, ...changes }));

  const text = (key: TextKey, label: string, required = false, readOnly = false): ReactNode => (
    <label key={key}>
      {t(label)}
      <input
        type="text"
        required={required}
        readOnly={readOnly}
        value={value[key] === null || value[key] === undefined ? "" : String(value[key])}
        onChange={(event) => patch({ [key]: event.target.value })}
      />
    </label>
  );
  // Shown joined once; the typed text itself is not rewritten while typing.
  const list = (key: ListKey, label: string): ReactNode => (
    <label key={key}>
      {t(label)}
      <input
        type="text"
        defaultValue={Array.isArray(value[key]) ? value[key].join(", ") : ""}
        onChange={(event) => patch({ [key]: parseListText(event.target.value) })}
      />
    </label>
  );
  const number = (key: "port" | "ramMb", label: string, min: number, max: number): ReactNode => (
    <label key={key}>
      {t(label)}
      <input
        type="number"
        required
        min={min}
        max={max}
        step={1}
        value={Number.isFinite(value[key]) ? value[key] : ""}
        onChange={(event) => patch({ [key]: event.target.valueAsNumber })}
      />
    </label>
  );
  const checkbox = (key: "whitelist" | "private" | "maintenance", label: string): ReactNode => (
    <label key={key}>
      <input type="checkbox" checked={Boolean(value[key])} onChange={(event) => patch({ [key]: event.target.checked })} />
      {t(label)}
    </label>
  );
  const multiline = (key: "description" | "requirements", label: string): ReactNode => (
    <label key={key}>
      {t(label)}
      <textarea aria-label={t(label)} value={String(value[key] ?? "")} onChange={(event) => patch({ [key]: event.target.value })} />
    </label>
  );

  if (step === 0) {
    return (
      <div className="wd-portal-grid">
        {text("name", "Server name", true)}
        {text("slug", "Server slug", true, editing)}
        {text("shortDescription", "Short description")}
        {text("language", "Primary language", true)}
        {list("languages", "Other languages")}
        {text("category", "Game category", true)}
        {list("keywords", "Keywords")}
        {multiline("description", "Description")}
        <div className="wd-image-grid">
          {IMAGE_FIELDS.map(({ kind, label }) => (
            <ImageField
              key={kind}
              kind={kind}
              label={label}
              value={typeof value[kind] === "string" ? (value[kind] as string) : null}
              token={token}
              onChange={(address) => set((current) => ({ ...current, [kind]: address }))}
              onPending={onPending}
            />
          ))}
        </div>
      </div>
    );
  }

  if (step === 1) {
    return (
      <div className="wd-portal-grid">
        {text("host", "IP address or domain", true)}
        {number("port", "Port", 1, 65535)}
        <label>
          {t("Server type")}
          <select aria-label={t("Server type")} value={value.kind} onChange={(event) => {
              const kind = event.target.value as ServerKind;
              set((current) => withKind(current, kind));
            }}>
            <option value="vanilla">Vanilla</option>
            <option value="modded">Modded</option>
          </select>
        </label>
        {text("minecraftVersion", "Minecraft version", true)}
        {list("supportedVersions", "Supported client versions")}
        {checkbox("whitelist", "Whitelist")}
        {checkbox("private", "Private server")}
        {checkbox("maintenance", "Maintenance")}
      </div>
    );
  }

  if (step === 2) {
    return (
      <div className="wd-portal-grid">
        {value.kind === "modded" ? (
          <>
            <label>
              {"Modloader"}
              <select aria-label="Modloader" value={value.loader ?? "fabric"} onChange={(event) => patch({ loader: event.target.value })}>
                {LOADERS.map((loader) => (
                  <option key={loader} value={loader}>
                    {loader}
                  </option>
                ))}
              </select>
            </label>
            {text("loaderVersion", "Modloader version", true)}
          </>
        ) : null}
        {number("ramMb", "Recommended RAM (MiB)", 1024, 32768)}
        {multiline("requirements", "System requirements")}
      </div>
    );
  }

  return (
    <div className="wd-portal-grid">
      {partnerLinkFields.map(({ key, label }) => (
        <label key={key}>
          {t(label)}
          <input
            type="url"
            placeholder="https://"
            value={value.links?.[key] ?? ""}
            onChange={(event) => {
              const text = event.target.value;
              set((current) => ({ ...current, links: { ...(current.links ?? {}), [key]: text } }));
            }}
          />
        </label>
      ))}
    </div>
  );
}
