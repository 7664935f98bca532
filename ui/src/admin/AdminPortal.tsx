import { useCallback, useEffect, useRef, useState } from "react";
import { useAccount, useToken } from "../auth/contexts";
import { ActionButton, NoticeLine, usePortalFrame } from "../partner/portalFrame";
import { AdminPanels } from "./AdminPanels";
import type { AdminOverview } from "./adminTypes";

// Platform administration: whether the player may use it is the Core API's decision.
export function AdminPortal({ back }: { back: () => void }) {
  const token = useToken();
  const account = useAccount();
  const [data, setData] = useState<AdminOverview | null>(null);
  const [owners, setOwners] = useState<Record<string, string>>({});
  const loadRef = useRef<() => Promise<void>>(async () => undefined);
  const frame = usePortalFrame(token, () => () => loadRef.current());
  const { portalRequest, failed, busy } = frame;

  const loadPortal = useCallback(async () => {
    const answer = await portalRequest<AdminOverview>("/admin");
    setData(answer && typeof answer === "object" ? answer : {});
  }, [portalRequest]);
  loadRef.current = loadPortal;

  useEffect(() => {
    loadPortal().catch(failed);
  }, [token, loadPortal, failed]);

  return (
    <div className="wd-portal">
      <div className="wd-portal-row wd-portal-header">
        <ActionButton label="Back" busy={busy} onClick={back} />
        <h1>Wendrel Platform Admin</h1>
        <ActionButton label="Refresh" busy={busy} onClick={() => void frame.runPortalAction(loadPortal, "Refreshed")} />
        <ActionButton label="Sign out" busy={busy} onClick={() => void account?.logout()} />
      </div>
      <NoticeLine error={frame.error} notice={frame.notice} />
      {data ? (
        <AdminPanels data={data} owners={owners} setOwner={(slug, username) => setOwners((current) => ({ ...current, [slug]: username }))} frame={frame} />
      ) : null}
    </div>
  );
}
