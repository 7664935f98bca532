import { useLayoutEffect, useRef, type FormEvent } from "react";
import { useTranslation } from "../i18n";
import { pathId } from "../api/request";
import { ActionButton, type PortalFrame } from "../shared/portalFrame";
import { parseAnswer } from "../api/schema";
import { modrinthImportSchema, modrinthVersionsSchema } from "./partnerSchema";
import { importedManifest, type SectionDrafts } from "./sectionDrafts";

export type { PartnerRelease } from "./partnerSchema";
import type { PartnerRelease } from "./partnerSchema";
import { VirtualRows } from "../shared/VirtualRows";

export interface ReleasesSectionProps {
  base: string;
  kind: unknown;
  official: boolean;
  releases: PartnerRelease[];
  drafts: SectionDrafts;
  frame: PortalFrame;
}

// The actions a release offers: testing from a draft, publication once approved (a roll back when it was
// archived), and archiving always.
export function releaseActions(release: PartnerRelease): { label: string; action: string }[] {
  const actions: { label: string; action: string }[] = [];
  if (release.state === "draft") actions.push({ label: "Testing", action: "testing" });
  if (release.securityState === "approved") {
    actions.push({ label: release.state === "archived" ? "Roll back" : "Publish", action: "published" });
  }
  actions.push({ label: "Archive", action: "archived" });
  return actions;
}

export function ReleasesSection({ base, kind, official, releases, drafts, frame }: ReleasesSectionProps) {
  const { t } = useTranslation();
  const { busy, portalRequest, runPortalAction } = frame;
  const draft = drafts.release;
  const setDraft = (changes: Partial<typeof draft>) => drafts.setRelease((current) => ({ ...current, ...changes }));
  // The project text as typed now. The field stays editable while versions load, and the versions of a
  // project that is no longer in the field must not fill the list under the new text.
  const projectNow = useRef(drafts.project);
  useLayoutEffect(() => {
    projectNow.current = drafts.project;
  });

  const loadVersions = () =>
    runPortalAction(async () => {
      const project = drafts.project;
      const answer = parseAnswer(modrinthVersionsSchema, (await portalRequest(`${base}/modrinth`, "POST", { project })) ?? {});
      if (projectNow.current !== project) return;
      drafts.setVersions(answer.versions);
      drafts.setVersionId("");
    }, "Versions loaded");

  const importVersion = () =>
    runPortalAction(async () => {
      const raw = await portalRequest(`${base}/modrinth`, "POST", {
        project: drafts.project,
        versionId: drafts.versionId,
      });
      const answer = parseAnswer(modrinthImportSchema, raw ?? {});
      drafts.setRelease((current) => ({
        ...current,
        source: "modrinth",
        name: answer.name,
        version: answer.version,
        manifest: importedManifest(answer.files),
      }));
    }, "Package imported");

  const create = (event: FormEvent) => {
    event.preventDefault();
    void runPortalAction(async () => {
      // A text that is not JSON fails here, before anything is sent.
      const manifest: unknown = JSON.parse(draft.manifest);
      await portalRequest(`${base}/releases`, "POST", {
        source: draft.source,
        version: draft.version,
        name: draft.name,
        changelog: draft.changelog,
        manifest,
      });
    }, "Release created");
  };

  return (
    <section className="panel wd-releases">
      <h3>{t("Create new release")}</h3>
      <p>Fabric 0.20.1 · Minecraft 26.3 · approved Modrinth JAR manifest</p>
      {kind === "modded" && !official ? (
        <div className="wd-portal-row wd-import">
          <label>
            Modrinth project
            <input
              type="text"
              placeholder="https://modrinth.com/modpack/…"
              value={drafts.project}
              onChange={(event) => {
                projectNow.current = event.target.value;
                drafts.setProject(event.target.value);
                drafts.setVersionId("");
                drafts.setVersions([]);
              }}
            />
          </label>
          <ActionButton label="Load versions" busy={busy} onClick={() => void loadVersions()} />
          {drafts.versions.length > 0 ? (
            <>
              <label>
                Production version
                <select aria-label="Production version" value={drafts.versionId} onChange={(event) => drafts.setVersionId(event.target.value)}>
                  <option value="">Select a release</option>
                  {drafts.versions.map((version) => (
                    <option key={version.id} value={version.id}>
                      {version.name} · {version.version}
                    </option>
                  ))}
                </select>
              </label>
              <button type="button" className="secondary-button" disabled={busy || drafts.versionId === ""} onClick={() => void importVersion()}>
                Import selected version
              </button>
            </>
          ) : null}
        </div>
      ) : null}
      <form className="wd-portal-grid" onSubmit={create}>
        <label>
          {"Version"}
          <input type="text" required value={draft.version} onChange={(event) => setDraft({ version: event.target.value })} />
        </label>
        <label>
          {"Release name"}
          <input type="text" required value={draft.name} onChange={(event) => setDraft({ name: event.target.value })} />
        </label>
        <label>
          {t("Changelog")}
          <textarea aria-label={t("Changelog")} value={draft.changelog} onChange={(event) => setDraft({ changelog: event.target.value })} />
        </label>
        <label>
          {"Manifest JSON"}
          <textarea aria-label="Manifest JSON" required value={draft.manifest} onChange={(event) => setDraft({ manifest: event.target.value })} />
        </label>
        <div className="wd-portal-row">
          <button type="submit" className="primary-button" disabled={busy || official}>
            {t("Create new release")}
          </button>
        </div>
      </form>
      <VirtualRows
        items={releases}
        itemKey={(release) => release.id}
        estimatedHeight={36}
        gap={14}
        renderItem={(release) => (
          <div className="wd-portal-row">
            <strong>
              {release.version} · {release.state} · {release.securityState}
            </strong>
            {releaseActions(release).map(({ label, action }) => (
              <ActionButton
                key={action + label}
                label={label}
                busy={busy}
                onClick={() => void runPortalAction(() => portalRequest(`${base}/releases/${pathId(release.id)}`, "POST", { action }))}
              />
            ))}
          </div>
        )}
      />
    </section>
  );
}
