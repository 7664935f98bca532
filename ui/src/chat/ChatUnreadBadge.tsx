// The unread counter in the community bar's "Server chat" button; while the chat is open it also tells
// the Core API that the player is looking at it. A poll of the query layer: a tick is skipped while the
// one before it is still open, and the requests end with the button.
import { useQuery } from "@tanstack/react-query";
import { useContext, useState } from "react";
import { TokenContext } from "../auth/contexts";
import { markChatRead, readUnread } from "./chatApi";
import { BADGE_POLL_MS, badgeText } from "./chatLogic";

export function ChatUnreadBadge({ active }: { active: boolean }) {
  const token = useContext(TokenContext);
  const [count, setCount] = useState(0);
  const query = useQuery({
    queryKey: ["chat-unread", token, active],
    queryFn: async ({ signal }) => {
      // A failed read mark ends the tick before the summary.
      if (active) await markChatRead(token, signal);
      return readUnread(token, signal);
    },
    refetchInterval: BADGE_POLL_MS,
  });
  // A summary without a number keeps the count shown. Only the number is read from the query, so an
  // unchanged answer every 2 s draws nothing.
  const { data } = query;
  if (typeof data === "number" && data !== count) setCount(data);

  const text = badgeText(count, active);
  return text === null ? null : <span className="chat-unread-badge">{text}</span>;
}
