import type { FormEvent } from "react";
import { pathId } from "../api/request";
import { ActionButton, type PortalFrame } from "../shared/portalFrame";
import type { SectionDrafts, TeamRole } from "./sectionDrafts";

export type { TeamMember } from "./partnerSchema";
import type { TeamMember } from "./partnerSchema";
import { VirtualRows } from "../shared/VirtualRows";

export function TeamSection({ base, members, drafts, frame }: { base: string; members: TeamMember[]; drafts: SectionDrafts; frame: PortalFrame }) {
  const { busy, portalRequest, runPortalAction } = frame;
  const invite = (event: FormEvent) => {
    event.preventDefault();
    void runPortalAction(
      () => portalRequest(`${base}/team`, "POST", { username: drafts.inviteName, role: drafts.inviteRole }),
      "Invitation sent",
    );
  };
  return (
    <section className="panel wd-team">
      <h3>{"Team"}</h3>
      <form className="wd-portal-row" onSubmit={invite}>
        <label>
          {"Minecraft username"}
          <input type="text" required value={drafts.inviteName} onChange={(event) => drafts.setInviteName(event.target.value)} />
        </label>
        <label>
          {"Role"}
          <select aria-label="Role" value={drafts.inviteRole} onChange={(event) => drafts.setInviteRole(event.target.value as TeamRole)}>
            <option value="manager">manager</option>
            <option value="editor">editor</option>
          </select>
        </label>
        <button type="submit" className="primary-button" disabled={busy}>
          {"Invite"}
        </button>
      </form>
      <VirtualRows
        items={members}
        itemKey={(member) => member.id}
        estimatedHeight={36}
        gap={14}
        renderItem={(member) => (
          <div className="wd-portal-row">
            <span>
              {member.username} · {member.role} · {member.acceptedAt ? "Accepted" : "Pending"}
            </span>
            <ActionButton label="Remove" busy={busy} onClick={() => void runPortalAction(() => portalRequest(`${base}/team/${pathId(member.id)}`, "DELETE"))} />
          </div>
        )}
      />
    </section>
  );
}
