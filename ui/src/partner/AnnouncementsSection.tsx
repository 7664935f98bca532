import type { FormEvent } from "react";
import type { PortalFrame } from "../shared/portalFrame";
import type { SectionDrafts } from "./sectionDrafts";

export function AnnouncementsSection({ base, drafts, frame }: { base: string; drafts: SectionDrafts; frame: PortalFrame }) {
  const publish = (event: FormEvent) => {
    event.preventDefault();
    void frame.runPortalAction(
      () => frame.portalRequest(`${base}/announcements`, "POST", { title: drafts.title, body: drafts.body }),
      "Announcement published",
    );
  };
  return (
    <form className="panel wd-announce" onSubmit={publish}>
      <h3>{"Announcements"}</h3>
      <label>
        Title
        <input type="text" required value={drafts.title} onChange={(event) => drafts.setTitle(event.target.value)} />
      </label>
      <label>
        Message
        <textarea aria-label="Message" required value={drafts.body} onChange={(event) => drafts.setBody(event.target.value)} />
      </label>
      <div className="wd-portal-row">
        <button type="submit" className="primary-button" disabled={frame.busy}>
          {"Publish"}
        </button>
      </div>
    </form>
  );
}
