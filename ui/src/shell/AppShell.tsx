import {
  Check,
  ChevronDown,
  Flag,
  Globe,
  LayoutGrid,
  LogOut,
  MessageSquare,
  Newspaper,
  Settings,
  ShieldCheck,
  Ticket,
  UserRound,
  Users,
  X,
  type LucideIcon,
} from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "../i18n";
import { installedVersionSchema } from "../api/bridgeSchemas";
import { invokeChecked } from "../bridge";
import { useAccount } from "../auth/contexts";
import { OWN_SERVER_SLUG, STUDIO_NAME, VERSION } from "../config/constants";
import {
  ChatUnreadBadge,
  InstallProgressView,
  ServerAnnouncements,
  serverImage,
  useCatalog,
  usePlayerData,
  usePreferences,
  useRuntime,
} from "./features";
import { ErrorBoundary } from "./ErrorBoundary";
import { HomePage } from "./HomePage";
import { PartnerPortal } from "./PartnerPortal";
import { playerMetrics } from "./metrics";
import { CommunicationModule, NewsModule, PageModule, RecruitmentModule, ReportsModule, TicketsModule } from "./pageModules";
import { PARTNER_PAGES, type PageId } from "./pages";
import { cssUrl } from "../shared/cssUrl";
import { AvatarContent, PageTitle } from "./parts";
import { ProfilePage } from "./ProfilePage";
import { SettingsPage } from "./SettingsPage";
import { useCustomBackground } from "./useCustomBackground";
import { useToast } from "./useToast";

const MAIN_PAGES: { id: PageId; name: string; icon: LucideIcon }[] = [
  { id: "home", name: "Overview", icon: LayoutGrid },
  { id: "updates", name: "Updates", icon: Newspaper },
];

const COMMUNITY_PAGES: { id: PageId; name: string; icon: LucideIcon }[] = [
  { id: "tickets", name: "Tickets", icon: Ticket },
  { id: "reports", name: "Reports", icon: Flag },
  { id: "recruitment", name: "Recruitment", icon: Users },
  { id: "chat", name: "Server chat", icon: MessageSquare },
];

export function AppShell() {
  const { t, language } = useTranslation();
  const preferences = usePreferences();
  const account = useAccount();
  const runtime = useRuntime();
  const catalog = useCatalog();
  const player = usePlayerData();
  const background = useCustomBackground();
  const toast = useToast();

  const [page, setPage] = useState<PageId>("home");
  const [menuOpen, setMenuOpen] = useState(false);
  const [appealId, setAppealId] = useState("");
  // The installed version with the question it answers; an answer to another question is not shown.
  const [installedAnswer, setInstalledAnswer] = useState({ question: "", version: null as string | null });

  const selected = catalog.selected;
  const own = selected?.slug === OWN_SERVER_SLUG;
  const minecraft = player.data?.minecraft ?? null;
  const name = typeof account?.username === "string" ? account.username : "";
  const email = typeof account?.email === "string" ? account.email : "";
  const rank = player.data?.rank || (typeof account?.rank === "string" && account.rank) || "PLAYER";
  const uuid = minecraft?.uuid || t("Not linked");
  const punishment = player.data?.ban ?? null;
  const metrics = playerMetrics(minecraft, language, t);

  const navigate = useCallback((target: PageId) => {
    if (target !== "tickets") setAppealId("");
    setPage(target);
    setMenuOpen(false);
  }, []);

  const appeal = useCallback(
    (punishmentId: string) => {
      setAppealId(punishmentId);
      navigate("tickets");
    },
    [navigate],
  );

  const { play: runtimePlay } = runtime;
  const { played } = catalog;
  const play = useCallback(
    (slug: string) => {
      runtimePlay(slug).then((started) => {
        if (started) played(slug);
      }, () => undefined);
    },
    [runtimePlay, played],
  );

  // The installed version of another server, for the update hint; late answers are dropped.
  const selectedSlug = selected?.slug ?? "";
  const releaseVersion = selected?.releaseVersion ?? null;
  // A new release or the end of an install asks again.
  const installedQuestion = JSON.stringify([selectedSlug, releaseVersion, runtime.installing, own]);
  useEffect(() => {
    if (!selectedSlug || own) return;
    let current = true;
    invokeChecked("runtime_selected_version", installedVersionSchema, { slug: selectedSlug }).then(
      (version) => {
        if (current) setInstalledAnswer({ question: installedQuestion, version });
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [selectedSlug, releaseVersion, runtime.installing, own, installedQuestion]);
  const installedKnown = installedAnswer.question === installedQuestion;
  const installed = { version: installedKnown ? installedAnswer.version : null, known: installedKnown };

  const shownBackground = !selected
    ? null
    : own && background.url
      ? background.url
      : serverImage(selected);

  if (PARTNER_PAGES.includes(page)) {
    return (
      <main className="page wd-partner">
        <ErrorBoundary resetKey={page}>
          <PartnerPortal
            key={page}
            adminMode={page === "platform-admin"}
            startRegistration={page === "register-server"}
            back={() => navigate("home")}
          />
        </ErrorBoundary>
      </main>
    );
  }

  const applicationStyle =
    page === "home" ? { backgroundImage: shownBackground ? cssUrl(shownBackground) : "none" } : undefined;

  return (
    <div className={`application page-${page}`} style={applicationStyle}>
      <header className="header">
        <button type="button" className="wordmark" onClick={() => navigate("home")}>
          WENDREL <span>VESK</span>
        </button>
        <nav className="main-nav">
          {MAIN_PAGES.map(({ id, name: pageName, icon: Icon }) => (
            <button key={id} type="button" className={`nav${page === id ? " active" : ""}`} onClick={() => navigate(id)}>
              <Icon size={17} strokeWidth={1.7} />
              {t(pageName)}
            </button>
          ))}
        </nav>
        <div className="header-actions">
          <button type="button" className="icon-button" title={t("Settings")} onClick={() => navigate("settings")}>
            <Settings size={19} />
          </button>
          <div className="account-wrapper">
            <button type="button" className="account" aria-expanded={menuOpen} onClick={() => setMenuOpen((open) => !open)}>
              <span className="avatar">
                <AvatarContent picture={preferences.avatar} name={name} />
              </span>
              <span className="account-text">
                <strong>{name}</strong>
                <small>{t("Player")}</small>
              </span>
              <ChevronDown size={15} />
            </button>
            {menuOpen ? (
              <div className="dropdown">
                <button type="button" onClick={() => navigate("partner")}>
                  <Globe size={15} />
                  {t("Partner Portal")}
                </button>
                {catalog.admin ? (
                  <button type="button" onClick={() => navigate("platform-admin")}>
                    <ShieldCheck size={15} />
                    {t("Platform Admin")}
                  </button>
                ) : null}
                <button type="button" onClick={() => navigate("profile")}>
                  <UserRound size={15} />
                  {t("My profile")}
                </button>
                <button type="button" onClick={() => navigate("settings")}>
                  <Settings size={15} />
                  {t("Settings")}
                </button>
                <button
                  type="button"
                  disabled={account?.busy}
                  onClick={() => {
                    setMenuOpen(false);
                    void account?.logout();
                  }}
                >
                  <LogOut size={15} />
                  {t("Sign out")}
                </button>
              </div>
            ) : null}
          </div>
        </div>
      </header>

      {own ? (
        <div className="community-bar">
          <span className="community-label">{t("Community")}</span>
          <nav>
            {COMMUNITY_PAGES.map(({ id, name: pageName, icon: Icon }) => (
              <button key={id} type="button" className={`subnav${page === id ? " active" : ""}`} onClick={() => navigate(id)}>
                <Icon size={15} strokeWidth={1.7} />
                {t(pageName)}
                {id === "chat" ? <ChatUnreadBadge active={page === "chat"} /> : null}
              </button>
            ))}
          </nav>
        </div>
      ) : null}

      <ErrorBoundary resetKey={page}>
        {page === "home" ? (
          <HomePage
            catalog={catalog}
            runtime={runtime}
            player={player}
            background={shownBackground}
            installedVersion={installed.version}
            installedKnown={installed.known}
            metrics={metrics}
            navigate={navigate}
            appeal={appeal}
            play={play}
          />
        ) : null}
        {page === "profile" ? (
          <ProfilePage
            name={name}
            email={email}
            rank={rank}
            uuid={uuid}
            metrics={metrics}
            player={player}
            preferences={preferences}
            toast={toast.show}
            appeal={appeal}
            openSettings={() => navigate("settings")}
          />
        ) : null}
        {page === "settings" ? (
          <SettingsPage preferences={preferences} runtime={runtime} background={background} toast={toast.show} />
        ) : null}
        {page === "updates" ? (
          <main className="page">
            <PageTitle title={t("Updates")} />
            {own ? <PageModule module={NewsModule} /> : selected ? <ServerAnnouncements server={selected} /> : null}
          </main>
        ) : null}
        {page === "chat" ? (
          <main className="chat-page">
            <PageModule module={CommunicationModule} />
          </main>
        ) : null}
        {page === "tickets" ? (
          <main className="page">
            <PageModule
              key={appealId}
              module={TicketsModule}
              punishmentId={appealId || punishment?.punishmentId || ""}
              appeal={appealId !== ""}
            />
          </main>
        ) : null}
        {page === "reports" ? (
          <main className="page">
            <PageModule module={ReportsModule} />
          </main>
        ) : null}
        {page === "recruitment" ? (
          <main className="page">
            <PageModule module={RecruitmentModule} />
          </main>
        ) : null}
      </ErrorBoundary>

      {runtime.installing && page !== "home" ? (
        <aside className="wd-download" role="status">
          <strong>{t("Download manager")}</strong>
          <InstallProgressView runtime={runtime} />
        </aside>
      ) : null}

      <footer className="footer">
        <div>
          <span>Wendrel Vesk</span>
          <span className="version">v{VERSION}</span>
        </div>
        <div className="studio">{STUDIO_NAME.toUpperCase()}</div>
        <div>
          <Globe size={12} />
          <span>{selected ? selected.name : "Wendrel"}</span>
        </div>
      </footer>

      {toast.text ? (
        <div className="toast">
          <Check size={16} />
          <span>{toast.text}</span>
          <button type="button" aria-label={t("Close")} onClick={toast.close}>
            <X size={15} />
          </button>
        </div>
      ) : null}
    </div>
  );
}
