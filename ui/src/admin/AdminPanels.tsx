import { memo } from "react";
import { pathId } from "../api/request";
import { VirtualRows } from "../shared/VirtualRows";
import { ActionButton, type PortalFrame } from "../shared/portalFrame";
import { SERVER_ACTIONS, auditTime, manifestText, ownerBody, type AdminOverview } from "./adminTypes";

export interface AdminPanelsProps {
  data: AdminOverview;
  owners: Record<string, string>;
  setOwner: (slug: string, username: string) => void;
  frame: PortalFrame;
}

export const AdminPanels = memo(function AdminPanels({ data, owners, setOwner, frame }: AdminPanelsProps) {
  const { busy, portalRequest, runPortalAction } = frame;
  const act = (path: string, body: unknown) => void runPortalAction(() => portalRequest(path, "POST", body));
  const list = <T,>(value: T[] | undefined): T[] => (Array.isArray(value) ? value : []);

  return (
    <>
      <section className="panel wd-admin-totals">
        {[
          ["Servers ", data.stats?.servers],
          ["Owners ", data.stats?.owners],
          ["Votes ", data.stats?.votes],
        ].map(([caption, value]) => (
          <div key={String(caption)}>
            <small>{caption}</small>
            <h2>{value}</h2>
          </div>
        ))}
      </section>

      <section className="panel">
        <h3>Server registry</h3>
        <VirtualRows
          items={list(data.servers)}
          itemKey={(server) => server.slug}
          estimatedHeight={56}
          renderItem={(server) => (
            <div className="wd-portal-row wd-admin-server">
              <div className="wd-admin-name">
                <strong>{server.name}</strong>
                <div>
                  {server.slug} · {server.state} · {server.verifiedAt ? "Verified" : "Pending"} · {server.ownerName ?? "Unassigned"}
                </div>
              </div>
              {SERVER_ACTIONS.map(({ label, action }) => (
                <ActionButton key={action} label={label} busy={busy} onClick={() => act(`/admin/servers/${pathId(server.slug)}`, { action })} />
              ))}
              <input
                className="wd-admin-owner"
                type="text"
                aria-label="Owner username"
                placeholder="Owner username"
                value={owners[server.slug] ?? ""}
                onChange={(event) => setOwner(server.slug, event.target.value)}
              />
              <ActionButton label="Assign" busy={busy} onClick={() => act(`/admin/servers/${pathId(server.slug)}`, ownerBody(owners[server.slug]))} />
            </div>
          )}
        />
      </section>

      <section className="panel">
        <h3>Release review</h3>
        <VirtualRows
          items={list(data.releases)}
          itemKey={(release) => release.id}
          renderItem={(release) => (
            <details>
              <summary>
                {release.slug} · {release.version} · {release.securityState}
              </summary>
              <pre>{manifestText(release.manifest)}</pre>
              <div className="wd-portal-row">
                <ActionButton label="Approve" busy={busy} onClick={() => act(`/admin/releases/${pathId(release.id)}`, { state: "approved" })} />
                <ActionButton label="Block" busy={busy} onClick={() => act(`/admin/releases/${pathId(release.id)}`, { state: "blocked" })} />
              </div>
            </details>
          )}
        />
      </section>

      <section className="panel">
        <h3>Reports</h3>
        <VirtualRows
          items={list(data.reports)}
          itemKey={(report) => report.id}
          renderItem={(report) => (
            <div className="wd-portal-row">
              <span>
                {report.slug} · {report.reason} · {report.state}
              </span>
              {report.state === "open" ? <ActionButton label="Resolve" busy={busy} onClick={() => act(`/admin/reports/${pathId(report.id)}`, {})} /> : null}
            </div>
          )}
        />
      </section>

      <section className="panel">
        <h3>Audit history</h3>
        <VirtualRows
          items={list(data.audit)}
          itemKey={(_entry, index) => String(index)}
          estimatedHeight={22}
          renderItem={(entry) => (
            <div>
              {auditTime(entry.time)} · {entry.action} · {entry.target}
            </div>
          )}
        />
      </section>
    </>
  );
});
