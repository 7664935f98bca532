// Open staff positions with their application forms, and the player's applications with their
// answers and the conversation with the staff. Loaded at once and every 5 s.
import "./Recruitment.css";
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { useContext, useEffect, useRef, useState } from "react";
import { readAnswer } from "../api/schema";
import { useFailureText } from "../api/useFailureText";
import { errorText } from "../api/request";
import { TokenContext } from "../auth/contexts";
import { useTranslation } from "../i18n";
import type { PageModuleProps } from "../shared/pageModule";
import {
  EMPTY_RECRUITMENT,
  NO,
  RECRUITMENT_POLL_MS,
  YES,
  actionAnswerSchema,
  choiceOptions,
  recruitmentRequest,
  toRecruitment,
  type Question,
  type Recruitment as RecruitmentData,
} from "./recruitment";

type Tab = "positions" | "applications";

export function Recruitment() {
  const token = useContext(TokenContext);
  const { t } = useTranslation();
  const [tab, setTab] = useState<Tab>("positions");
  const [selected, setSelected] = useState("");
  const [answers, setAnswers] = useState<Record<string, string>>({});
  const [message, setMessage] = useState("");
  const acting = useRef(false);
  // The page's requests end with it; their late answers are dropped.
  const lifetime = useRef<AbortController | null>(null);

  // Loaded at once and every 5 s; a poll tick is skipped while the load before it is still open.
  const query = useQuery({
    queryKey: ["recruitment", token],
    queryFn: async ({ signal }) => toRecruitment(await recruitmentRequest(token, undefined, signal)),
    refetchInterval: RECRUITMENT_POLL_MS,
    placeholderData: keepPreviousData,
  });
  const data: RecruitmentData = query.data ?? EMPTY_RECRUITMENT;
  // A failed load shows its text until an action succeeds; later loads do not clear it.
  const [error, setError] = useFailureText(query);

  useEffect(() => {
    const controller = new AbortController();
    lifetime.current = controller;
    return () => controller.abort();
  }, []);

  const { refetch } = query;
  // Gives back the answer, or null on failure or while another action runs. A write loads the lists again.
  const action = async (body: Record<string, unknown>): Promise<{ id?: string } | null> => {
    if (acting.current) return null;
    acting.current = true;
    const signal = lifetime.current?.signal;
    try {
      const answer = await recruitmentRequest(token, body, signal);
      await refetch();
      if (signal?.aborted) return null;
      setError("");
      return readAnswer(actionAnswerSchema, answer) ?? {};
    } catch (failure) {
      if (!signal?.aborted) setError(errorText(failure));
      return null;
    } finally {
      acting.current = false;
    }
  };

  const position = tab === "positions" ? data.positions.find((item) => item.id === selected) : undefined;
  const application = tab === "applications" ? data.applications.find((item) => item.id === selected) : undefined;

  const switchTab = (next: Tab) => {
    setTab(next);
    setSelected("");
  };

  const apply = async () => {
    if (!position || !position.open) return;
    const answer = await action({ action: "submit", position: position.id, answers });
    if (!answer) return;
    setTab("applications");
    setSelected(answer.id ?? "");
    setAnswers({});
  };

  const sendMessage = async () => {
    if (!application) return;
    const sent = await action({ action: "message", id: application.id, text: message.trim() });
    if (sent) setMessage("");
  };

  const answer = (id: string, value: string) => setAnswers((current) => ({ ...current, [id]: value }));

  const field = (question: Question) => {
    const value = answers[question.id] ?? "";
    const change = (event: { target: { value: string } }) => answer(question.id, event.target.value);
    switch (question.kind) {
      case "long":
        return <textarea value={value} onChange={change} />;
      case "choice":
        return (
          <select value={value} onChange={change}>
            <option value="">{t("Choose an option")}</option>
            {choiceOptions(question.options).map((option) => (
              <option key={option} value={option}>
                {option}
              </option>
            ))}
          </select>
        );
      case "boolean":
        return (
          <select value={value} onChange={change}>
            <option value="">{t("Choose an option")}</option>
            <option value={YES}>{t("Yes")}</option>
            <option value={NO}>{t("No")}</option>
          </select>
        );
      case "number":
        return <input type="number" value={value} onChange={change} />;
      default:
        return <input type="text" value={value} onChange={change} />;
    }
  };

  return (
    <section className="rec-root">
      <header>
        <h2>{t("Recruitment")}</h2>
      </header>
      <nav>
        <button type="button" onClick={() => switchTab("positions")} aria-pressed={tab === "positions"}>
          {t("Open positions")}
        </button>
        <button type="button" onClick={() => switchTab("applications")} aria-pressed={tab === "applications"}>
          {t("My applications")} ({data.applications.length})
        </button>
      </nav>
      {error ? <p role="alert">{error}</p> : null}
      <div className="rec-layout">
        <aside>
          {tab === "positions"
            ? data.positions
                .filter((item) => item.open)
                .map((item) => (
                  <button
                    key={item.id}
                    type="button"
                    onClick={() => {
                      setSelected(item.id);
                      setAnswers({});
                    }}
                  >
                    <strong>{item.title}</strong>
                    <small>{t("Open")}</small>
                  </button>
                ))
            : data.applications.map((item) => (
                <button
                  key={item.id}
                  type="button"
                  onClick={() => {
                    setSelected(item.id);
                    setMessage("");
                  }}
                >
                  <strong>{item.title}</strong>
                  <small>{t(item.status)}</small>
                </button>
              ))}
        </aside>
        <article>
          {tab === "positions" ? (
            position ? (
              <>
                <h3>{position.title}</h3>
                <p>{position.description}</p>
                <h4>{t("Application")}</h4>
                {position.questions.map((question) => (
                  <label key={question.id}>
                    <span>
                      {question.label}
                      {question.required ? " *" : ""}
                    </span>
                    {field(question)}
                  </label>
                ))}
                <button type="button" onClick={() => void apply()}>
                  {t("Submit application")}
                </button>
              </>
            ) : (
              <p>{t("Select a position.")}</p>
            )
          ) : application ? (
            <>
              <h3>
                {application.title} · {t(application.status)}
              </h3>
              <small>{application.id}</small>
              {application.answers.map((entry, index) => (
                <div key={index} className="rec-question">
                  <small>{entry.label}</small>
                  <p>{entry.value === "" ? "—" : entry.value}</p>
                </div>
              ))}
              <h4>{t("Conversation")}</h4>
              {application.messages.map((entry, index) => (
                <div key={index} className="rec-question">
                  <small>{entry.author}</small>
                  <p>{entry.text}</p>
                </div>
              ))}
              <textarea
                value={message}
                placeholder={t("Write a message…")}
                aria-label={t("Write a message…")}
                onChange={(event) => setMessage(event.target.value)}
              />
              <button type="button" disabled={message.trim() === ""} onClick={() => void sendMessage()}>
                {t("Send")}
              </button>
            </>
          ) : (
            <p>{t("Select an application.")}</p>
          )}
        </article>
      </div>
    </section>
  );
}

export default function RecruitmentPage(_props: PageModuleProps) {
  return <Recruitment />;
}
