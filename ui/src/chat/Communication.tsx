// The own server's public chat: the channel read on a timer, after each change and on every push
// signal, with replies, hearts and a composer.
import "./Communication.css";
import { ArrowDown, ArrowUp, Heart, MessageCircle, Reply, X } from "lucide-react";
import {
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type FormEvent,
  type KeyboardEvent,
} from "react";
import { TokenContext } from "../auth/contexts";
import { pushChannelUrl } from "../config/endpoints";
import { useTranslation } from "../i18n";
import { numberFormat } from "../api/formats";
import type { PageModuleProps } from "../shell/features";
import { readChannel, sendChatMessage, sendHeart, type ChatChannel, type ChatMessage } from "./chatApi";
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
import { ChannelReader, PushChannel } from "./poll";
import { useChatAvatars } from "./useChatAvatars";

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
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [interactions, setInteractions] = useState(false);
  const [connection, setConnection] = useState<Connection>("loading");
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
  const reader = useRef<ChannelReader<ChatChannel> | null>(null);
  const highlightTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const alive = useRef(true);
  const feed = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLTextAreaElement>(null);
  const avatars = useChatAvatars(token, messages);

  const formats = useMemo(() => chatFormats(language), [language]);
  const numbers = numberFormat(language);
  const rows = useMemo(() => chatRows(messages, formats.long), [messages, formats]);
  const present = useMemo(() => new Set(messages.map((message) => message.id)), [messages]);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      if (highlightTimer.current !== null) clearTimeout(highlightTimer.current);
    };
  }, []);

  // Reads, the 10-second timer and the push channel live with the page and restart with the token;
  // the messages on screen stay across a restart.
  useEffect(() => {
    const current = new ChannelReader<ChatChannel>((signal) => readChannel(token, signal), {
      success(channel) {
        setMessages(channel.messages);
        setInteractions(channel.interactions);
        setConnection("live");
      },
      failure() {
        setConnection("offline");
      },
    });
    reader.current = current;
    void current.read();
    const timer = setInterval(() => void current.read(), CHANNEL_POLL_MS);
    const push = new PushChannel(pushChannelUrl, token, () => void current.read(), RECONNECT_MS);
    push.open();
    return () => {
      current.close();
      clearInterval(timer);
      push.close();
      if (reader.current === current) reader.current = null;
    };
  }, [token]);

  const follow = (value: boolean) => {
    followingNow.current = value;
    setFollowing(value);
  };

  const scrollToEnd = () => {
    const element = feed.current;
    if (element) element.scrollTop = element.scrollHeight;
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
        await reader.current?.read(true);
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
  }, [text, replyTarget, interactions, token]);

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
      await reader.current?.read(true);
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
            rows.map(({ message, day }) => {
              const { pressed, count } = heartView(message, pending[message.id]);
              const picture = message.avatarId ? avatars[message.avatarId] : undefined;
              const classes = ["server-chat-message"];
              if (message.own) classes.push("own");
              if (highlighted === message.id) classes.push("highlighted");
              return (
                <div key={message.id}>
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
                        present.has(message.reply.id) ? (
                          <button
                            type="button"
                            className="server-chat-quote clickable"
                            title={t("Go to original message")}
                            onClick={() => goToMessage(message.reply!.id)}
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
                          onClick={() => startReply(message)}
                        >
                          <Reply size={16} />
                        </button>
                        <button
                          type="button"
                          className="server-chat-heart"
                          title={t("Heart reaction")}
                          aria-label={t("Heart reaction")}
                          aria-pressed={pressed}
                          disabled={heartsInFlight.has(message.id)}
                          onClick={() => void heart(message)}
                        >
                          <Heart size={16} fill={pressed ? "currentColor" : "none"} />
                          {count > 0 ? <span>{numbers.format(count)}</span> : null}
                        </button>
                      </div>
                    ) : null}
                  </article>
                </div>
              );
            })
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

export default function CommunicationPage(_props: PageModuleProps) {
  return <Communication />;
}
