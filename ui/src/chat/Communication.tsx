// The own server's public chat: the channel read on a timer, after each change and on every push
// signal, with replies, hearts and a composer.
import "./Communication.css";
import { ArrowDown, ArrowUp, Heart, MessageCircle, Reply, X } from "lucide-react";
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { useVirtualizer, type Virtualizer } from "@tanstack/react-virtual";
import {
  memo,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type FormEvent,
  type RefObject,
  type KeyboardEvent,
} from "react";
import { TokenContext } from "../auth/contexts";
import { pushChannelUrl } from "../config/endpoints";
import { useTranslation } from "../i18n";
import { numberFormat } from "../api/formats";
import type { PageModuleProps } from "../shared/pageModule";
import { readChannel, sendChatMessage, sendHeart, type ChatMessage } from "./chatApi";
import {
  CHANNEL_POLL_MS,
  HIGHLIGHT_MS,
  INPUT_MAX_HEIGHT_PX,
  MAX_MESSAGE_LENGTH,
  ORIGINAL_UNAVAILABLE,
  RECONNECT_MS,
  REACTION_FAILED,
  SEND_FAILED,
  avatarLetter,
  canSend,
  chatFormats,
  chatRows,
  heartFailureText,
  heartView,
  isAtBottom,
  isSuccessStatus,
  sendFailureText,
} from "./chatLogic";
import { PushChannel } from "./pushChannel";
import { useChatAvatars } from "./useChatAvatars";
import { useLatest } from "../shared/useLatest";

type Connection = "loading" | "live" | "offline";

const CONNECTION_LABEL: Record<Connection, string> = {
  loading: "Loading…",
  live: "Live",
  offline: "Reconnecting…",
};

function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
}

export function Communication() {
  const token = useContext(TokenContext);
  const { t, language } = useTranslation();
  // The channel is a poll of the query layer: read at once, every 10 s, after each change and on every
  // push signal, never two reads at once. The messages on screen stay through failures and token changes.
  const channel = useQuery({
    queryKey: ["chat", token],
    queryFn: ({ signal }) => readChannel(token, signal),
    refetchInterval: CHANNEL_POLL_MS,
    placeholderData: keepPreviousData,
  });
  const messages = useMemo(() => channel.data?.messages ?? [], [channel.data]);
  const interactions = channel.data?.interactions ?? false;
  const connection: Connection = channel.isError ? "offline" : channel.data ? "live" : "loading";
  const { refetch } = channel;
  // A forced read (after a change) supersedes the one in flight; a push signal waits for it.
  const read = useCallback((forced: boolean) => refetch({ cancelRefetch: forced }).then(() => undefined), [refetch]);
  const [text, setText] = useState("");
  const [replyTarget, setReplyTarget] = useState<ChatMessage | null>(null);
  const [error, setError] = useState("");
  const [sending, setSending] = useState(false);
  const sendingNow = useRef(false);
  const [following, setFollowing] = useState(true);
  const followingNow = useRef(true);
  const [highlighted, setHighlighted] = useState<string | null>(null);
  const [pending, setPending] = useState<Record<string, boolean>>({});
  const [heartsInFlight, setHeartsInFlight] = useState<ReadonlySet<string>>(new Set());
  const heartsNow = useRef(new Set<string>());
  const highlightTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const alive = useRef(true);
  const feed = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLTextAreaElement>(null);
  const avatars = useChatAvatars(token, messages);
  // Set while the feed is virtual (a long history): it scrolls to rows that are not built yet.
  const virtualizer = useRef<Virtualizer<HTMLDivElement, Element> | null>(null);

  const formats = useMemo(() => chatFormats(language), [language]);
  const rows = useMemo(() => chatRows(messages, formats.long), [messages, formats]);
  const present = useMemo(() => new Set(messages.map((message) => message.id)), [messages]);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      if (highlightTimer.current !== null) clearTimeout(highlightTimer.current);
    };
  }, []);

  // The push channel lives with the page and restarts with the token.
  useEffect(() => {
    const push = new PushChannel(pushChannelUrl, token, () => void read(false), RECONNECT_MS);
    push.open();
    return () => push.close();
  }, [token, read]);

  const follow = (value: boolean) => {
    followingNow.current = value;
    setFollowing(value);
  };

  const scrollToEnd = () => {
    const element = feed.current;
    if (!element) return;
    const virtual = virtualizer.current;
    if (virtual && virtual.options.count > 0) virtual.scrollToIndex(virtual.options.count - 1, { align: "end" });
    element.scrollTop = element.scrollHeight;
  };

  useLayoutEffect(() => {
    const area = input.current;
    if (area) {
      area.style.height = "auto";
      area.style.height = `${Math.min(area.scrollHeight, INPUT_MAX_HEIGHT_PX)}px`;
    }
    if (followingNow.current) scrollToEnd();
  }, [messages, text, replyTarget]);

  const onScroll = () => {
    const element = feed.current;
    if (!element) return;
    follow(isAtBottom(element.scrollHeight, element.scrollTop, element.clientHeight));
  };

  const jumpToLatest = () => {
    scrollToEnd();
    follow(true);
  };

  const goToMessage = (id: string) => {
    const index = rows.findIndex((row) => row.message.id === id);
    if (!document.getElementById(`chat-message-${id}`) && virtualizer.current && index >= 0) {
      // Build the row first, then go to it as to any other.
      follow(false);
      virtualizer.current.scrollToIndex(index, { align: "center" });
      requestAnimationFrame(() => requestAnimationFrame(() => goToMessage(id)));
      return;
    }
    const element = document.getElementById(`chat-message-${id}`);
    const container = feed.current;
    if (!element) return;
    follow(false);
    if (container) {
      const box = container.getBoundingClientRect();
      const target = element.getBoundingClientRect();
      const top = container.scrollTop + (target.top - box.top) - (container.clientHeight - target.height) / 2;
      container.scrollTo({ top, behavior: prefersReducedMotion() ? "auto" : "smooth" });
    }
    element.focus({ preventScroll: true });
    setHighlighted(id);
    if (highlightTimer.current !== null) clearTimeout(highlightTimer.current);
    highlightTimer.current = setTimeout(() => {
      highlightTimer.current = null;
      setHighlighted(null);
    }, HIGHLIGHT_MS);
  };

  const focusInput = () => input.current?.focus();

  const send = useCallback(async () => {
    const body = text.trim();
    const target = replyTarget;
    if (body === "" || sendingNow.current || (target && !interactions)) return;
    sendingNow.current = true;
    setSending(true);
    setError("");
    const typed = text;
    try {
      const status = await sendChatMessage(token, body, target?.id);
      if (!alive.current) return;
      if (!isSuccessStatus(status)) {
        setError(sendFailureText(status, target !== null));
      } else {
        setText((current) => (current === typed ? "" : current));
        if (target) setReplyTarget((current) => (current?.id === target.id ? null : current));
        follow(true);
        await read(true);
      }
    } catch {
      if (alive.current) setError(SEND_FAILED);
    } finally {
      sendingNow.current = false;
      if (alive.current) {
        setSending(false);
        focusInput();
      }
    }
  }, [text, replyTarget, interactions, token, read]);

  const heart = async (message: ChatMessage) => {
    if (!interactions || heartsNow.current.has(message.id)) return;
    const wanted = !message.hearted;
    heartsNow.current.add(message.id);
    setHeartsInFlight(new Set(heartsNow.current));
    setPending((current) => ({ ...current, [message.id]: wanted }));
    setError("");
    try {
      const status = await sendHeart(token, message.id, wanted);
      if (!isSuccessStatus(status) && alive.current) setError(heartFailureText(status));
      await read(true);
    } catch {
      if (alive.current) setError(REACTION_FAILED);
    } finally {
      heartsNow.current.delete(message.id);
      if (alive.current) {
        setHeartsInFlight(new Set(heartsNow.current));
        setPending((current) => {
          const next = { ...current };
          delete next[message.id];
          return next;
        });
      }
    }
  };

  const startReply = (message: ChatMessage) => {
    setReplyTarget(message);
    setError("");
    focusInput();
  };

  // The rows get one stable set of actions that always calls this render's handlers.
  const latestActions = useLatest({ goTo: goToMessage, reply: startReply, heart });
  const rowActions = useMemo<RowActions>(
    () => ({
      goTo: (id) => latestActions.current.goTo(id),
      reply: (message) => latestActions.current.reply(message),
      heart: (message) => void latestActions.current.heart(message),
    }),
    [latestActions],
  );

  const cancelReply = () => {
    setReplyTarget(null);
    focusInput();
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void send();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    // Enter and Escape belong to an input method while it composes.
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      void send();
    } else if (event.key === "Escape" && replyTarget) {
      event.preventDefault();
      setReplyTarget(null);
    }
  };

  const emptyText = connection === "loading" ? "Loading…" : connection === "offline" ? "Chat could not be loaded." : "No messages yet.";
  const sendable = canSend(text, sending, replyTarget !== null, interactions);

  return (
    <section className="server-chat" aria-labelledby="server-chat-title">
      <header className="server-chat-header">
        <div className="server-chat-heading">
          <MessageCircle size={26} />
          <h1 id="server-chat-title">{t("Server chat")}</h1>
        </div>
        <div className={`server-chat-status ${connection}`} role="status">
          <span className="server-chat-dot" aria-hidden="true" />
          {t(CONNECTION_LABEL[connection])}
        </div>
      </header>

      <div className="server-chat-timeline">
        <div
          ref={feed}
          className="server-chat-feed"
          role="log"
          tabIndex={0}
          aria-label={t("Server chat")}
          onScroll={onScroll}
        >
          {messages.length === 0 ? (
            <div className="server-chat-empty">
              <MessageCircle size={44} strokeWidth={1.4} />
              <p role="status">{t(emptyText)}</p>
            </div>
          ) : (
            <ChatRows
              rows={rows}
              feed={feed}
              virtualRef={virtualizer}
              avatars={avatars}
              present={present}
              highlighted={highlighted}
              pending={pending}
              heartsInFlight={heartsInFlight}
              interactions={interactions}
              language={language}
              actions={rowActions}
            />
          )}
        </div>
        {!following ? (
          <button type="button" className="server-chat-jump" onClick={jumpToLatest}>
            <ArrowDown size={15} />
            {t("Latest messages")}
          </button>
        ) : null}
      </div>

      <form className="server-chat-composer" onSubmit={onSubmit}>
        {error ? (
          <p className="server-chat-error" role="alert">
            {t(error)}
          </p>
        ) : null}
        {replyTarget ? (
          <div className="server-chat-reply-draft">
            <Reply size={16} />
            <div>
              <strong>
                {t("Replying to")} {replyTarget.author}
              </strong>
              <span>{replyTarget.text}</span>
            </div>
            <button type="button" title={t("Cancel reply")} aria-label={t("Cancel reply")} onClick={cancelReply}>
              <X size={16} />
            </button>
          </div>
        ) : null}
        <div className="server-chat-input">
          <textarea
            ref={input}
            rows={1}
            maxLength={MAX_MESSAGE_LENGTH}
            value={text}
            placeholder={t("Write a message…")}
            aria-label={t("Write a message…")}
            onChange={(event) => setText(event.target.value)}
            onKeyDown={onKeyDown}
          />
          <button type="submit" title={t("Send")} aria-label={t("Send")} disabled={!sendable}>
            <ArrowUp size={19} />
          </button>
        </div>
        <div className="server-chat-hint">
          <span>{t("Send with Enter · Shift + Enter for a new line")}</span>
          {text !== "" ? (
            <span>
              {text.length}/{MAX_MESSAGE_LENGTH}
            </span>
          ) : null}
        </div>
      </form>
    </section>
  );
}

interface RowActions {
  goTo: (id: string) => void;
  reply: (message: ChatMessage) => void;
  heart: (message: ChatMessage) => void;
}

interface ChatRowProps {
  message: ChatMessage;
  day: string | null;
  picture: string | undefined;
  highlighted: boolean;
  pendingHeart: boolean | undefined;
  heartBusy: boolean;
  replyPresent: boolean;
  interactions: boolean;
  language: string;
  actions: RowActions;
}

// One message with its day separator. It renders again only when its own props change; a poll that
// brings the same message keeps the same record (the query layer shares unchanged parts).
const ChatRow = memo(function ChatRow({
  message,
  day,
  picture,
  highlighted,
  pendingHeart,
  heartBusy,
  replyPresent,
  interactions,
  language,
  actions,
}: ChatRowProps) {
  const { t } = useTranslation();
  const formats = useMemo(() => chatFormats(language), [language]);
  const numbers = numberFormat(language);
    const { pressed, count } = heartView(message, pendingHeart);
                  const classes = ["server-chat-message"];
    if (message.own) classes.push("own");
    if (highlighted) classes.push("highlighted");
    return (
      <div>
        {day !== null ? (
          <div className="server-chat-day">
            <span>{day}</span>
          </div>
        ) : null}
        <article id={`chat-message-${message.id}`} className={classes.join(" ")} tabIndex={-1}>
          <div className="server-chat-avatar">
            {picture ? <img src={picture} alt="" /> : avatarLetter(message.author, language)}
          </div>
          <div className="server-chat-copy">
            <div className="server-chat-meta">
              <strong>{message.author}</strong>
              <time dateTime={message.time}>{formats.short(message.time)}</time>
            </div>
            {message.reply ? (
              replyPresent ? (
                <button
                  type="button"
                  className="server-chat-quote clickable"
                  title={t("Go to original message")}
                  onClick={() => actions.goTo(message.reply!.id)}
                >
                  <Reply size={13} />
                  <strong>{message.reply.author}</strong>
                  <span>{message.reply.text}</span>
                </button>
              ) : (
                <div className="server-chat-quote">
                  <Reply size={13} />
                  <strong>{message.reply.author}</strong>
                  <span>{message.reply.text}</span>
                </div>
              )
            ) : null}
            {message.replyUnavailable ? (
              <div className="server-chat-quote">
                <Reply size={13} />
                <span>{t(ORIGINAL_UNAVAILABLE)}</span>
              </div>
            ) : null}
            <p>{message.text}</p>
          </div>
          {interactions ? (
            <div className="server-chat-actions">
              <button
                type="button"
                className="server-chat-reply"
                title={t("Reply")}
                aria-label={t("Reply")}
                onClick={() => actions.reply(message)}
              >
                <Reply size={16} />
              </button>
              <button
                type="button"
                className="server-chat-heart"
                title={t("Heart reaction")}
                aria-label={t("Heart reaction")}
                aria-pressed={pressed}
                disabled={heartBusy}
                onClick={() => actions.heart(message)}
              >
                <Heart size={16} fill={pressed ? "currentColor" : "none"} />
                {count > 0 ? <span>{numbers.format(count)}</span> : null}
              </button>
            </div>
          ) : null}
        </article>
      </div>
    );
});

// Past this many messages only those near the visible part of the feed are built.
export const VIRTUAL_FEED_AFTER = 200;
const ESTIMATED_ROW_HEIGHT = 72;

interface ChatRowsProps {
  rows: { message: ChatMessage; day: string | null }[];
  feed: RefObject<HTMLDivElement | null>;
  virtualRef: RefObject<Virtualizer<HTMLDivElement, Element> | null>;
  avatars: Record<string, string>;
  present: ReadonlySet<string>;
  highlighted: string | null;
  pending: Record<string, boolean>;
  heartsInFlight: ReadonlySet<string>;
  interactions: boolean;
  language: string;
  actions: RowActions;
}

function rowProps(props: ChatRowsProps, message: ChatMessage, day: string | null): ChatRowProps {
  return {
    message,
    day,
    picture: message.avatarId ? props.avatars[message.avatarId] : undefined,
    highlighted: props.highlighted === message.id,
    pendingHeart: props.pending[message.id],
    heartBusy: props.heartsInFlight.has(message.id),
    replyPresent: message.reply ? props.present.has(message.reply.id) : false,
    interactions: props.interactions,
    language: props.language,
    actions: props.actions,
  };
}

function ChatRows(props: ChatRowsProps) {
  if (props.rows.length <= VIRTUAL_FEED_AFTER) {
    return (
      <>
        {props.rows.map(({ message, day }) => (
          <ChatRow key={message.id} {...rowProps(props, message, day)} />
        ))}
      </>
    );
  }
  return <VirtualChatRows {...props} />;
}

function VirtualChatRows(props: ChatRowsProps) {
  const { rows, feed, virtualRef } = props;
  // The virtualizer's functions change with every measure; this component is not memoised by a compiler.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => feed.current,
    estimateSize: () => ESTIMATED_ROW_HEIGHT,
    getItemKey: (index) => rows[index].message.id,
    overscan: 8,
  });
  useLayoutEffect(() => {
    virtualRef.current = virtualizer;
    return () => {
      if (virtualRef.current === virtualizer) virtualRef.current = null;
    };
  }, [virtualizer, virtualRef]);
  return (
    <div className="server-chat-virtual" style={{ position: "relative", height: virtualizer.getTotalSize() }}>
      {virtualizer.getVirtualItems().map((item) => {
        const { message, day } = rows[item.index];
        return (
          <div
            key={item.key}
            ref={virtualizer.measureElement}
            data-index={item.index}
            style={{ position: "absolute", top: 0, left: 0, width: "100%", transform: `translateY(${item.start}px)` }}
          >
            <ChatRow {...rowProps(props, message, day)} />
          </div>
        );
      })}
    </div>
  );
}

export default function CommunicationPage(_props: PageModuleProps) {
  return <Communication />;
}
