import type { Dispatch, SetStateAction } from "react";
import { useTranslation } from "../i18n";
import { pathId } from "../api/request";
import { AnnouncementsSection } from "./AnnouncementsSection";
import type { PortalFrame } from "../shared/portalFrame";
import { PublicationPanel } from "./PublicationPanel";
import { ReleasesSection, type PartnerRelease } from "./ReleasesSection";
import type { SectionDrafts } from "./sectionDrafts";
import { portalSections, type PortalSection, type ServerForm } from "./serverForm";
import { SECTION_STEPS, SettingsForm } from "./SettingsForm";
import { StatisticsPanel, type ServerStatistics } from "./StatisticsPanel";
import { TeamSection, type TeamMember } from "./TeamSection";
import { VerificationPanel } from "./VerificationPanel";

export type { PartnerServer } from "./partnerSchema";
import type { PartnerServer } from "./partnerSchema";

export interface ServerViewProps {
  server: PartnerServer;
  section: PortalSection;
  // Increases each time a section button is pressed, so the settings form is built afresh.
  formGeneration: number;
  onSection: (section: PortalSection) => void;
  form: ServerForm;
  setForm: Dispatch<SetStateAction<ServerForm>>;
  statistics: ServerStatistics | null;
  releases: PartnerRelease[];
  members: TeamMember[];
  drafts: SectionDrafts;
  frame: PortalFrame;
  pendingImages: number;
  token: string;
  onPending: (change: 1 | -1) => void;
  onVerified: () => void;
}

// The success text of the probe; it has no entry in the translation table and shows as it stands.
const PROBE_SUCCESS = "Connection verified";

// The probe's answer, then the success text.
export function probeNotice(answer: unknown, t: (key: string) => string): string {
  const probe = (answer ?? {}) as Record<string, unknown>;
  const summary = `${probe.state} · ${probe.onlinePlayers}/${probe.maxPlayers} · ${probe.minecraftVersion}`;
  return `${summary} · ${t(PROBE_SUCCESS)}`;
}

export function ServerView(props: ServerViewProps) {
  const { t } = useTranslation();
  const { server, section, frame } = props;
  const { busy, portalRequest, runPortalAction } = frame;
  const base = `/partner/servers/${pathId(server.slug)}`;

  const panel = () => {
    if (section === "Overview" || section === "Statistics") return <StatisticsPanel statistics={props.statistics} />;
    if (SECTION_STEPS[section]) {
      return (
        <SettingsForm
          key={`${server.slug}:${section}:${props.formGeneration}`}
          section={section}
          form={props.form}
          setForm={props.setForm}
          busy={busy}
          pendingImages={props.pendingImages}
          token={props.token}
          onPending={props.onPending}
          onSave={() => void runPortalAction(() => portalRequest(base, "PUT", props.form), "Saved")}
          onProbe={() => void runPortalAction(() => portalRequest(`${base}/probe`, "POST", {}), probeNotice)}
        />
      );
    }
    if (section === "Verify ownership") {
      return (
        <VerificationPanel
          host={String(server.host ?? "")}
          verificationToken={String(server.verificationToken ?? "")}
          busy={busy}
          onVerify={() =>
            void runPortalAction(async () => {
              await portalRequest(`${base}/verify`, "POST", {});
              props.onVerified();
            }, "Ownership verified")
          }
        />
      );
    }
    if (section === "Review & publish") {
      return <PublicationPanel server={props.form} busy={busy} onPublish={() => void runPortalAction(() => portalRequest(`${base}/publish`, "POST", {}), "Server published")} />;
    }
    if (section === "Updates") {
      return <ReleasesSection base={base} kind={server.kind} official={Boolean(server.official)} releases={props.releases} drafts={props.drafts} frame={frame} />;
    }
    if (section === "Team") return <TeamSection base={base} members={props.members} drafts={props.drafts} frame={frame} />;
    return <AnnouncementsSection base={base} drafts={props.drafts} frame={frame} />;
  };

  return (
    <>
      <div className="wd-server-head">
        <h2>{server.name}</h2>
        <p>
          {server.state} · {server.verifiedAt ? "Verified" : "Pending verification"}
        </p>
      </div>
      <nav className="wd-filters" aria-label="Partner sections">
        {portalSections.map((name) => (
          <button key={name} type="button" aria-pressed={section === name} onClick={() => props.onSection(name)}>
            {t(name)}
          </button>
        ))}
      </nav>
      {panel()}
    </>
  );
}
