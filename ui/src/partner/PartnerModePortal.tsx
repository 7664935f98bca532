import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { useToken } from "../auth/contexts";
import { useTranslation } from "../i18n";
import { pathId } from "../api/request";
import { parseAnswer } from "../api/schema";
import { partnerListSchema, releasesAnswerSchema, statisticsSchema, teamAnswerSchema, type Invitation } from "./partnerSchema";
import { ActionButton, NoticeLine, usePortalFrame } from "../shared/portalFrame";
import type { PartnerRelease } from "./ReleasesSection";
import { RegistrationForm } from "./RegistrationForm";
import { useSectionDrafts } from "./sectionDrafts";
import { useLatest } from "../shared/useLatest";
import { VirtualRows } from "../shared/VirtualRows";
import "./partner.css";
import { formFromServer, newServerForm, type PortalSection, type ServerForm } from "./serverForm";
import { ServerView, type PartnerServer } from "./ServerView";
import type { ServerStatistics } from "./StatisticsPanel";
import type { TeamMember } from "./TeamSection";


interface ServerDetails {
  slug: string;
  token: string;
  statistics: ServerStatistics | null;
  releases: PartnerRelease[];
  members: TeamMember[];
}

const NO_DETAILS: ServerDetails = { slug: "", token: "", statistics: null, releases: [], members: [] };

export interface PartnerModePortalProps {
  back: () => void;
  startRegistration: boolean;
}

export function PartnerModePortal({ back, startRegistration }: PartnerModePortalProps) {
  const { t } = useTranslation();
  const token = useToken();
  const [servers, setServers] = useState<PartnerServer[]>([]);
  const [invitations, setInvitations] = useState<Invitation[]>([]);
  const [selectedSlug, setSelectedSlug] = useState("");
  const [form, setForm] = useState<ServerForm>(newServerForm);
  const [registering, setRegistering] = useState(startRegistration);
  const [registrationRun, setRegistrationRun] = useState(0);
  const [step, setStep] = useState(0);
  const [section, setSection] = useState<PortalSection>("Overview");
  const [formGeneration, setFormGeneration] = useState(0);
  // The open server's statistics, releases and team, with the server and token they were loaded for.
  const [details, setDetails] = useState<ServerDetails>(NO_DETAILS);
  const [pendingImages, setPendingImages] = useState(0);
  const drafts = useSectionDrafts();
  const selectedRef = useLatest(selectedSlug);

  const loadRef = useRef<() => Promise<void>>(async () => undefined);
  const detailsRef = useRef<(slug: string) => Promise<void>>(async () => undefined);
  const frame = usePortalFrame(token, () => {
    const openAtStart = selectedRef.current;
    return async () => {
      await loadRef.current();
      if (openAtStart) await detailsRef.current(openAtStart);
    };
  });
  const { portalRequest, busy } = frame;

  const loadPortal = useCallback(
    () =>
      portalRequest("/partner/servers").then((answer) => {
        const list = parseAnswer(partnerListSchema, answer ?? {});
        setServers(list.servers);
        setInvitations(list.invitations);
      }),
    [portalRequest],
  );

  // All three answers or nothing; an answer for a server that is no longer open is dropped.
  const loadServerDetails = useCallback(
    async (slug: string) => {
      if (!slug) return;
      const base = `/partner/servers/${pathId(slug)}`;
      const [stats, releaseAnswer, teamAnswer] = await Promise.all([
        portalRequest(`${base}/statistics`).then((answer) => parseAnswer(statisticsSchema, answer ?? {})),
        portalRequest(`${base}/releases`).then((answer) => parseAnswer(releasesAnswerSchema, answer ?? {})),
        portalRequest(`${base}/team`).then((answer) => parseAnswer(teamAnswerSchema, answer ?? {})),
      ]);
      if (selectedRef.current !== slug) return;
      setDetails({ slug, token, statistics: stats, releases: releaseAnswer.releases, members: teamAnswer.members });
    },
    [portalRequest, selectedRef, token],
  );
  useLayoutEffect(() => {
    loadRef.current = loadPortal;
    detailsRef.current = loadServerDetails;
  });

  const { failed } = frame;
  useEffect(() => {
    loadPortal().catch(failed);
  }, [token, loadPortal, failed]);

  useEffect(() => {
    if (!selectedSlug) return;
    loadServerDetails(selectedSlug).catch((failure: unknown) => {
      if (selectedRef.current === selectedSlug) failed(failure);
    });
  }, [selectedSlug, token, loadServerDetails, failed, selectedRef]);

  const onPending = useCallback((change: 1 | -1) => setPendingImages((count) => Math.max(0, count + change)), []);

  const openServer = (server: PartnerServer) => {
    setSelectedSlug(server.slug);
    setForm(formFromServer(server));
    setRegistering(false);
    setSection("Overview");
    setFormGeneration((count) => count + 1);
    frame.clearMessages();
  };

  const startOver = () => {
    setRegistering(true);
    setSelectedSlug("");
    setForm(newServerForm());
    setStep(0);
    setRegistrationRun((count) => count + 1);
  };

  const saveDraft = () =>
    void frame.runPortalAction(async () => {
      await portalRequest("/partner/servers", "POST", form);
      setRegistering(false);
      setSelectedSlug(form.slug);
      setSection("Verify ownership");
    }, "Draft created");

  const chooseSection = (name: PortalSection, server: PartnerServer) => {
    setForm(formFromServer(server));
    setSection(name);
    setFormGeneration((count) => count + 1);
  };

  // Details of another server or token are not shown while this one's load.
  const shown = details.slug === selectedSlug && details.token === token ? details : NO_DETAILS;
  const open = !registering ? servers.find((server) => server.slug === selectedSlug) : undefined;

  return (
    <div className="wd-portal">
      <div className="wd-portal-row wd-portal-header">
        <ActionButton label="Back" busy={busy} onClick={back} />
        <h1>Wendrel Partner Portal</h1>
        <ActionButton label="Refresh" busy={busy} onClick={() => void frame.runPortalAction(loadPortal, "Refreshed")} />
      </div>
      <NoticeLine error={frame.error} notice={frame.notice} />
      <section className="panel">
        <div className="wd-portal-row">
          <h3>{t("Your servers")}</h3>
          <ActionButton label="Register server" primary busy={busy} onClick={startOver} />
        </div>
        <div className="wd-portal-row">
          <VirtualRows
            items={servers}
            itemKey={(server) => server.slug}
            estimatedHeight={36}
            gap={10}
            renderItem={(server) => (
              <button type="button" className="secondary-button" onClick={() => openServer(server)}>
                {server.name} · {server.state}
              </button>
            )}
          />
        </div>
        <VirtualRows
          items={invitations}
          itemKey={(invitation) => invitation.slug}
          estimatedHeight={36}
          gap={14}
          renderItem={(invitation) => (
            <div className="wd-portal-row">
              <span>
                {invitation.name} · {invitation.role}
              </span>
              {(["accept", "decline"] as const).map((action) => (
                <ActionButton
                  key={action}
                  label={action === "accept" ? "Accept" : "Decline"}
                  busy={busy}
                  onClick={() =>
                    void frame.runPortalAction(() => portalRequest(`/partner/invitations/${pathId(invitation.slug)}`, "POST", { action }))
                  }
                />
              ))}
            </div>
          )}
        />
      </section>
      {registering ? (
        <RegistrationForm
          key={registrationRun}
          form={form}
          setForm={setForm}
          step={step}
          setStep={setStep}
          busy={busy}
          pendingImages={pendingImages}
          token={token}
          onPending={onPending}
          onSave={saveDraft}
        />
      ) : null}
      {open ? (
        <ServerView
          server={open}
          section={section}
          formGeneration={formGeneration}
          onSection={(name) => chooseSection(name, open)}
          form={form}
          setForm={setForm}
          statistics={shown.statistics}
          releases={shown.releases}
          members={shown.members}
          drafts={drafts}
          frame={frame}
          pendingImages={pendingImages}
          token={token}
          onPending={onPending}
          onVerified={() => setSection("Review & publish")}
        />
      ) : null}
    </div>
  );
}
