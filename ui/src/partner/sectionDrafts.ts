// What the partner types in the Updates, Team and Announcements sections. It belongs to the portal page,
// so it stays when another server is opened and after a request is sent.
import { useState } from "react";

export interface ReleaseDraft {
  source: "manifest" | "modrinth";
  version: string;
  name: string;
  changelog: string;
  manifest: string;
}

export const INITIAL_MANIFEST = JSON.stringify({ files: [] }, null, 2);

export const initialReleaseDraft: ReleaseDraft = Object.freeze({
  source: "manifest",
  version: "",
  name: "",
  changelog: "",
  manifest: INITIAL_MANIFEST,
});

export type { ModrinthVersion } from "./partnerSchema";
import type { ModrinthVersion } from "./partnerSchema";

export type TeamRole = "manager" | "editor";

export function useSectionDrafts() {
  const [release, setRelease] = useState<ReleaseDraft>(initialReleaseDraft);
  const [project, setProject] = useState("");
  const [versions, setVersions] = useState<ModrinthVersion[]>([]);
  const [versionId, setVersionId] = useState("");
  const [inviteName, setInviteName] = useState("");
  const [inviteRole, setInviteRole] = useState<TeamRole>("manager");
  const [title, setTitle] = useState("");
  const [body, setBody] = useState("");
  return {
    release,
    setRelease,
    project,
    setProject,
    versions,
    setVersions,
    versionId,
    setVersionId,
    inviteName,
    setInviteName,
    inviteRole,
    setInviteRole,
    title,
    setTitle,
    body,
    setBody,
  };
}

export type SectionDrafts = ReturnType<typeof useSectionDrafts>;

// The manifest of an imported version: only its files, indented like the initial text.
export function importedManifest(files: unknown): string {
  return JSON.stringify({ files }, null, 2);
}
