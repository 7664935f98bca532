import { ArrowRight, ArrowUpRight } from "lucide-react";
import { useCallback } from "react";
import { useTranslation } from "../i18n";
import { OWN_SERVER_SLUG } from "../config/constants";
import {
  InstallProgressView,
  PlayArea,
  PunishmentScreen,
  ServerAnnouncements,
  ServerGrid,
  ServerSocialLinks,
  ServerStatusBadge,
  SuspendedPlayButton,
  type CatalogState,
  type PlayerDataState,
  type RuntimeState,
} from "./features";
import { NewsModule, PageModule, ModuleLoading } from "./pageModules";
import { cssUrl } from "../shared/cssUrl";
import type { Metric } from "./metrics";
import type { PageId } from "./pages";

export interface HomePageProps {
  catalog: CatalogState;
  runtime: RuntimeState;
  player: PlayerDataState;
  background: string | null;
  installedVersion: string | null;
  installedKnown: boolean;
  metrics: Metric[];
  navigate: (page: PageId) => void;
  appeal: (punishmentId: string) => void;
  play: (slug: string) => void;
}

export function HomePage(props: HomePageProps) {
  const { t } = useTranslation();
  const { catalog, runtime, player, background, metrics, navigate } = props;
  const selected = catalog.selected;
  const own = selected?.slug === OWN_SERVER_SLUG;
  const framed = Boolean(selected && selected.background && !own);
  const punishment = player.data?.ban ?? null;
  const register = useCallback(() => navigate("register-server"), [navigate]);

  return (
    <main className="home">
      <section
        key={selected?.slug ?? ""}
        className={`hero wd-hero${framed ? " wd-hero-framed" : ""}`}
        style={background ? { backgroundImage: cssUrl(background) } : undefined}
      >
        <div className="hero-overlay" />
        <div className="hero-content">
          {!selected ? (
            <>
              <h1>WENDREL VESK</h1>
              <p>One launcher. Endless worlds.</p>
              {catalog.loading ? <p role="status">{t("Loading…")}</p> : null}
            </>
          ) : (
            <>
              {selected.logo ? <img className="wd-hero-logo" src={selected.logo} alt="" /> : null}
              <div className="hero-caption">
                <span>{(selected.kind ?? "").toUpperCase()}</span>
                <ServerStatusBadge server={selected} />
              </div>
              {own ? <PunishmentScreen punishment={punishment} onAppeal={props.appeal} /> : null}
              <h1>{selected.name}</h1>
              <p>{selected.shortDescription}</p>
              <div className="hero-actions">
                {own ? (
                  punishment || !player.data ? (
                    <SuspendedPlayButton unavailable={!player.data} />
                  ) : (
                    <PlayArea runtime={runtime} onPlay={props.play} />
                  )
                ) : (
                  <OtherServerActions {...props} />
                )}
              </div>
              <ServerSocialLinks server={selected} />
            </>
          )}
        </div>
      </section>
      <ServerGrid catalog={catalog} onRegister={register} />
      {selected && !own ? (
        <section className="page">
          <h2>{t("Latest update")}</h2>
          <ServerAnnouncements server={selected} compact />
        </section>
      ) : null}
      {own ? (
        <div className="home-bottom">
          <section className="update-section">
            <header className="section-header">
              <h2>{t("Latest update")}</h2>
              <button type="button" className="text-button" onClick={() => navigate("updates")}>
                {t("All updates")}
                <ArrowUpRight size={14} />
              </button>
            </header>
            <PageModule module={NewsModule} compact fallback={<ModuleLoading />} />
          </section>
          <section className="stats-section">
            <h2>{t("Your server stats")}</h2>
            <div className="home-metrics">
              {metrics.slice(0, 3).map(({ name, value, icon: Icon }) => (
                <div className="home-metric" key={name}>
                  <Icon size={21} strokeWidth={1.6} />
                  <strong>{value}</strong>
                  <span>{name}</span>
                </div>
              ))}
            </div>
            <button type="button" className="stats-link" onClick={() => navigate("profile")}>
              {t("View player profile")}
              <ArrowRight size={16} />
            </button>
          </section>
        </div>
      ) : null}
    </main>
  );
}

function OtherServerActions({ catalog, runtime, installedVersion, installedKnown, play }: HomePageProps) {
  const { t } = useTranslation();
  const server = catalog.selected!;
  const offline = server.status?.state === "offline";
  const disabled = runtime.busy || !server.playable || Boolean(server.maintenance) || offline;
  const label = runtime.installing ? t("Installing…") : runtime.sessionActive ? t("Minecraft is running") : t("Play");
  let hint: string | null = null;
  if (installedKnown && server.releaseVersion && installedVersion !== server.releaseVersion) {
    hint = installedVersion ? "Update available" : "Ready to install";
  }
  return (
    <>
      <button type="button" className="primary-button play-button" disabled={disabled} onClick={() => play(server.slug)}>
        {label}
      </button>
      <div className="server-status">
        {/* One flex item, so the separator keeps single spaces rather than the row's gap. */}
        <span>
          <ServerStatusBadge server={server} />
          {" · "}
          {server.host}:{server.port}
        </span>
      </div>
      <small>
        Minecraft {server.minecraftVersion}
        {server.loader ? ` · ${server.loader} ${server.loaderVersion ?? ""}` : ""}
        {server.releaseVersion ? ` · ${server.releaseVersion}` : ""}
      </small>
      {hint ? <small>{hint}</small> : null}
      {!server.playable ? <small>{t("Game package could not be verified.")}</small> : null}
      <InstallProgressView runtime={runtime} />
    </>
  );
}
