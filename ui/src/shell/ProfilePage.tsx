import { Camera, ShieldCheck } from "lucide-react";
import { useRef, type ChangeEvent } from "react";
import { LanguageLabel, useTranslation } from "../i18n";
import { formatDateTime, isoDate } from "../shared/dates";
import { ModerationHistory, type PlayerDataState, type PreferencesState } from "./features";
import { AvatarContent, DataRow, PageTitle } from "./parts";
import type { Metric } from "./metrics";

export const MAX_PROFILE_PHOTO_BYTES = 5_242_880;

export interface ProfilePageProps {
  name: string;
  email: string;
  rank: string;
  uuid: string;
  metrics: Metric[];
  player: PlayerDataState;
  preferences: PreferencesState;
  toast: (text: string) => void;
  appeal: (punishmentId: string) => void;
  openSettings: () => void;
}

export function ProfilePage({ name, email, rank, uuid, metrics, player, preferences, toast, appeal, openSettings }: ProfilePageProps) {
  const { t, language } = useTranslation();
  const minecraft = player.data?.minecraft ?? null;
  const chooser = useRef<HTMLInputElement>(null);
  const events = Array.isArray(minecraft?.events) ? minecraft.events : [];

  const choosePhoto = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = "";
    if (!file) return;
    if (file.size > MAX_PROFILE_PHOTO_BYTES) {
      toast(t("Profile photos are limited to 5 MB."));
      return;
    }
    try {
      await preferences.saveAvatar(file);
      toast(t("Profile photo saved"));
    } catch {
      toast(t("Profile photo could not be saved."));
    }
  };

  return (
    <main className="page profile-page" tabIndex={-1} aria-label={t("My profile")}>
      <PageTitle title={t("My profile")} />
      <div className="profile-banner">
        <div className="profile-avatar">
          <AvatarContent picture={preferences.avatar} name={name} />
          <label className="camera-button" title={t("Upload profile photo")}>
            <Camera size={16} />
            <input
              ref={chooser}
              type="file"
              accept="image/png,image/jpeg,image/webp"
              aria-label={t("Upload profile photo")}
              disabled={!preferences.ready || preferences.saving}
              onChange={choosePhoto}
            />
          </label>
        </div>
        <div>
          <h2 className="profile-name">{name}</h2>
          <div className="profile-badges">
            <span className="rank">{rank}</span>
            <span className="unverified">
              <ShieldCheck size={14} />
              {minecraft ? t("Minecraft account verified") : t("Minecraft account not linked")}
            </span>
          </div>
        </div>
      </div>
      <div className="metric-grid">
        {metrics.map(({ name: metricName, value, icon: Icon }) => (
          <div className="metric-card" key={metricName}>
            <Icon size={20} />
            <span>{metricName}</span>
            <strong>{value}</strong>
          </div>
        ))}
      </div>
      <div className="profile-grid">
        <section className="panel">
          <h3>{t("Account details")}</h3>
          <DataRow label={t("Minecraft name")} value={minecraft?.name || t("Not linked")} />
          <DataRow label={t("Email")} value={email} />
          <DataRow label="UUID" value={uuid} />
          <DataRow label={t("Rank")} value={rank} />
          <DataRow label={t("Language")} value={<LanguageLabel code={language} />} />
          <button type="button" className="secondary-button" onClick={openSettings}>
            {t("Settings")}
          </button>
        </section>
        <section className="panel">
          <h3>{t("Play activity on Cindral")}</h3>
          {events.length > 0 ? (
            <ul className="profile-activity">
              {events.map((item, index) => (
                <li key={index}>
                  <span>{item.kind === "join" ? t("Joined") : t("Left")}</span>
                  <time dateTime={isoDate(item.time)}>{formatDateTime(item.time, language)}</time>
                </li>
              ))}
            </ul>
          ) : (
            <p className="muted">{t("No recorded activity yet.")}</p>
          )}
        </section>
      </div>
      <ModerationHistory data={player.data} error={player.error} onAppeal={appeal} />
    </main>
  );
}
