// The chat's avatar pictures: fetched once per change of the set of avatar ids, four at a time, as
// object addresses that are all released when the set changes or the page closes.
import { useEffect, useMemo, useState } from "react";
import { fetchAvatar } from "../shared/avatar";
import type { ChatMessage } from "./chatApi";
import { avatarIds } from "./chatLogic";

export const AVATAR_LOADERS = 4;
const NO_PICTURES: Record<string, string> = {};

// Runs `worker` over `items` with at most `limit` at once; the workers share one index, so no item is
// taken twice.
export async function runShared<T>(items: readonly T[], limit: number, worker: (item: T) => Promise<void>): Promise<void> {
  let next = 0;
  const loader = async () => {
    while (next < items.length) {
      const item = items[next++];
      await worker(item);
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, loader));
}

export function useChatAvatars(token: string, messages: readonly ChatMessage[]): Record<string, string> {
  const ids = useMemo(() => avatarIds(messages), [messages]);
  const key = ids.join(",");
  // The pictures with the set of ids and the token they were fetched for; those of another set are not shown.
  const [fetched, setFetched] = useState<{ key: string; token: string; pictures: Record<string, string> }>({ key: "", token: "", pictures: {} });

  useEffect(() => {
    if (ids.length === 0) return;
    const controller = new AbortController();
    const made: string[] = [];
    void runShared(ids, AVATAR_LOADERS, async (id) => {
      if (controller.signal.aborted) return;
      const address = await fetchAvatar(token, id, controller.signal);
      if (!address) return;
      if (controller.signal.aborted) {
        URL.revokeObjectURL(address);
        return;
      }
      made.push(address);
      setFetched((current) =>
        current.key === key && current.token === token
          ? { key, token, pictures: { ...current.pictures, [id]: address } }
          : { key, token, pictures: { [id]: address } },
      );
    });
    return () => {
      controller.abort();
      for (const address of made) URL.revokeObjectURL(address);
      // The released addresses leave the shown set too, so the next run never shows one of them.
      setFetched((current) => (current.key === key && current.token === token ? { key, token, pictures: {} } : current));
    };
    // `ids` changes exactly when `key` does.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, token]);

  return fetched.key === key && fetched.token === token ? fetched.pictures : NO_PICTURES;
}
