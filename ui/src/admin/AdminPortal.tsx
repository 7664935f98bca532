// Platform administration: the platform's registry, release review, reports and audit history.
import { useQuery } from "@tanstack/react-query";
import { useCallback, useEffect, useState } from "react";
import { useAccount, useToken } from "../auth/contexts";
import { errorText } from "../api/request";
import { parseAnswer } from "../api/schema";
import { catalogRequestWithin } from "../api/catalogRequest";
import { ActionButton, NoticeLine, usePortalFrame } from "../shared/portalFrame";
import { AdminPanels } from "./AdminPanels";
import { adminOverviewSchema } from "./adminTypes";
import "./admin.css";

async function loadOverview(token: string, signal: AbortSignal) {
  return parseAnswer(adminOverviewSchema, (await catalogRequestWithin(token, "/admin", signal)) ?? {});
}

// Platform administration: whether the player may use it is the Core API's decision.
export function AdminPortal({ back }: { back: () => void }) {
  const token = useToken();
  const account = useAccount();
  const [owners, setOwners] = useState<Record<string, string>>({});
  const query = useQuery({ queryKey: ["admin", token], queryFn: ({ signal }) => loadOverview(token, signal) });
  const { refetch } = query;
  // A reload that fails makes the action (Refresh) fail with it.
  const loadPortal = useCallback(async () => {
    await refetch({ throwOnError: true });
  }, [refetch]);
  const frame = usePortalFrame(token, () => loadPortal);
  const { busy, setError } = frame;

  const failure = query.isError ? errorText(query.error) : "";
  const failedAt = query.errorUpdatedAt;
  useEffect(() => {
    if (failure) setError(failure);
  }, [failure, failedAt, setError]);

  const setOwner = useCallback((slug: string, username: string) => setOwners((current) => ({ ...current, [slug]: username })), []);

  return (
    <div className="wd-portal">
      <div className="wd-portal-row wd-portal-header">
        <ActionButton label="Back" busy={busy} onClick={back} />
        <h1>Wendrel Platform Admin</h1>
        <ActionButton label="Refresh" busy={busy} onClick={() => void frame.runPortalAction(loadPortal, "Refreshed")} />
        <ActionButton label="Sign out" busy={busy} onClick={() => void account?.logout()} />
      </div>
      <NoticeLine error={frame.error} notice={frame.notice} />
      {query.data ? <AdminPanels data={query.data} owners={owners} setOwner={setOwner} frame={frame} /> : null}
    </div>
  );
}
