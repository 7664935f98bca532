import { FolderOpen, RefreshCw } from "lucide-react";
import { LanguagePicker, isSupportedLanguage, useTranslation } from "../i18n";
import { fsMkdir, joinPaths, openPath, resolveAppDataDirectory } from "../bridge";
import { BACKGROUNDS_FOLDER } from "./backgroundScan";
import { GameSettingsPanel, MinecraftLinkPanel, type PreferencesState, type RuntimeState } from "./features";
import { PageModule, SecurityModule } from "./pageModules";
import { cssUrl } from "../shared/cssUrl";
import { DataRow, PageTitle } from "./parts";
import type { CustomBackground } from "./useCustomBackground";

export interface SettingsPageProps {
  preferences: PreferencesState;
  runtime: RuntimeState;
  background: CustomBackground;
  toast: (text: string) => void;
}

export async function openBackgroundFolder(): Promise<void> {
  await fsMkdir(BACKGROUNDS_FOLDER);
  const base = await resolveAppDataDirectory();
  const folder = await joinPaths([base, BACKGROUNDS_FOLDER]);
  await openPath(folder);
}

export function SettingsPage({ preferences, runtime, background, toast }: SettingsPageProps) {
  const { t, language } = useTranslation();
  const current = isSupportedLanguage(language) ? language : "en-GB";

  const changeLanguage = (code: string) => {
    preferences.saveLanguage(code).catch(() => toast(t("Language could not be saved.")));
  };

  const openFolder = () => {
    openBackgroundFolder().catch(() => toast(t("Folder could not be opened.")));
  };

  return (
    <main className="page">
      <PageTitle title={t("Settings")} />
      <LanguagePicker value={current} disabled={!preferences.ready || preferences.saving} onChange={changeLanguage} />
      <GameSettingsPanel runtime={runtime} />
      <MinecraftLinkPanel />
      <section className="panel settings-panel">
        <PageModule module={SecurityModule} />
        <h3>{t("Appearance")}</h3>
        <div
          className="background-preview"
          style={background.url ? { backgroundImage: cssUrl(background.url) } : undefined}
        />
        <DataRow label={t("Active background")} value={background.name || t("Default")} />
        <p className="muted">{t("Add a PNG to the folder to change the background.")}</p>
        <div className="button-row">
          <button type="button" className="primary-button" onClick={openFolder}>
            <FolderOpen size={16} />
            {t("Open background folder")}
          </button>
          <button type="button" className="secondary-button" onClick={background.scan}>
            <RefreshCw size={15} />
            {t("Refresh")}
          </button>
        </div>
      </section>
    </main>
  );
}
