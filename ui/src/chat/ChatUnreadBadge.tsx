// The unread counter in the community bar's "Server chat" button; while the chat is open it also tells
// the Core API that the player is looking at it.
import { useContext, useEffect, useState } from "react";
import { TokenContext } from "../auth/contexts";
import { markChatRead, readUnread } from "./chatApi";
import { BADGE_POLL_MS, badgeText } from "./chatLogic";
import { startSkippingPoll } from "./poll";

export function ChatUnreadBadge({ active }: { active: boolean }) {
  const token = useContext(TokenContext);
  const [count, setCount] = useState(0);

  useEffect(() => {
    const controller = new AbortController();
    const stop = startSkippingPoll(async () => {
      // A failed read mark ends the tick before the summary.
      if (active) await markChatRead(token, controller.signal);
      const unread = await readUnread(token, controller.signal);
      if (unread !== null && !controller.signal.aborted) setCount(unread);
    }, BADGE_POLL_MS);
    return () => {
      stop();
      controller.abort();
    };
  }, [active, token]);

  const text = badgeText(count, active);
  return text === null ? null : <span className="chat-unread-badge">{text}</span>;
}
