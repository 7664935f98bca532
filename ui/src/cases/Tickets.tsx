// The player's support tickets: the list with search and status filter, the chosen ticket's
// conversation with a reply composer, and the creation form (also used for punishment appeals).
import "./cases.css";
import "./Tickets.css";
import { useContext, useState, type ChangeEvent } from "react";
import { TokenContext } from "../auth/contexts";
import { useTranslation } from "../i18n";
import type { PageModuleProps } from "../shared/pageModule";
import {
  APPEAL_CATEGORY,
  TICKET_CATEGORIES,
  TICKET_STATUSES,
  caseStatusLabel,
  filterTickets,
  readAsDataUrl,
  safeFileAddress,
  ticketFileTooLarge,
  ticketRequest,
  toTicket,
} from "./cases";
import { CaseList } from "./CaseList";
import { useCases } from "./useCases";

interface Attachment {
  filename: string;
  data: string;
}

export function Tickets({ punishment = "", initialAppeal = false }: { punishment?: string; initialAppeal?: boolean }) {
  const token = useContext(TokenContext);
  const { t } = useTranslation();
  const { items, error, setError, act } = useCases("tickets", ticketRequest, token, toTicket);
  const [chosen, setChosen] = useState<string | null>(null);
  const [create, setCreate] = useState(initialAppeal);
  const [subject, setSubject] = useState(() => (initialAppeal ? `${t("Punishment appeal")} ${punishment}` : ""));
  const [category, setCategory] = useState(initialAppeal ? APPEAL_CATEGORY : "Technical support");
  const [punishmentField, setPunishmentField] = useState(punishment);
  const [message, setMessage] = useState("");
  const [attachment, setAttachment] = useState<Attachment | null>(null);

  const ticket = chosen === null ? undefined : items.find((item) => item.id === chosen);

  const newTicket = () => {
    setCreate(true);
    setChosen(null);
    setMessage("");
    setAttachment(null);
    setPunishmentField(punishment);
  };

  const choose = (id: string) => {
    setChosen(id);
    setCreate(false);
    setMessage("");
    setAttachment(null);
  };

  const chooseFile = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = "";
    if (!file) return;
    if (ticketFileTooLarge(file.size)) {
      setError("Maximum 1 MB");
      return;
    }
    readAsDataUrl(file).then(
      (data) => setAttachment({ filename: file.name, data }),
      () => setError("Unable to read image"),
    );
  };

  const withAttachment = (body: Record<string, unknown>) =>
    attachment ? { ...body, filename: attachment.filename, attachment: attachment.data } : body;

  const send = async () => {
    if (create) {
      const created = await act(
        withAttachment({ action: "create", subject, category, punishment: punishmentField, text: message }),
      );
      if (!created) return;
      setChosen(created.id);
      setCreate(false);
      setMessage("");
      setAttachment(null);
      setSubject("");
    } else if (ticket) {
      const answered = await act(withAttachment({ action: "reply", id: ticket.id, text: message, internal: false }));
      if (!answered) return;
      setMessage("");
      setAttachment(null);
    }
  };

  const blocked =
    message.trim() === "" ||
    (create && (subject.trim() === "" || (category === APPEAL_CATEGORY && punishmentField.trim() === "")));
  const composer = create || (ticket !== undefined && ticket.status !== "CLOSED");

  return (
    <section className="tk-root">
      <header className="tk-head">
        <h2>{t("My tickets")}</h2>
        <button type="button" onClick={newTicket}>
          {t("New ticket")}
        </button>
      </header>
      {error ? <p role="alert">{error}</p> : null}
      <div className="tk-layout">
        <CaseList
          prefix="tk"
          searchLabel="Search tickets"
          emptyText="No tickets yet"
          statuses={TICKET_STATUSES}
          cases={items}
          select={filterTickets}
          chosen={chosen}
          onChoose={choose}
          title={(item) => item.subject}
        />
        <article className="tk-detail">
          {create ? (
            <>
              <h3>{t("Create ticket")}</h3>
              <input
                value={subject}
                placeholder={t("Subject")}
                aria-label={t("Subject")}
                onChange={(event) => setSubject(event.target.value)}
              />
              <select value={category} onChange={(event) => setCategory(event.target.value)}>
                {TICKET_CATEGORIES.map((value) => (
                  <option key={value} value={value}>
                    {t(value)}
                  </option>
                ))}
              </select>
              {category === APPEAL_CATEGORY ? (
                <input
                  value={punishmentField}
                  placeholder={t("Punishment ID")}
                  aria-label={t("Punishment ID")}
                  onChange={(event) => setPunishmentField(event.target.value)}
                />
              ) : null}
            </>
          ) : ticket ? (
            <>
              <h3>{ticket.subject}</h3>
              <small>
                {ticket.id} · {t(caseStatusLabel(ticket.status))}
                {ticket.punishment ? ` · ${ticket.punishment}` : ""}
              </small>
              <div className="tk-messages">
                {ticket.messages
                  .filter((entry) => !entry.internal)
                  .map((entry, index) => {
                    const link = safeFileAddress(entry.attachment);
                    return (
                      <article key={index}>
                        <small>
                          {entry.author} · {entry.at}
                        </small>
                        <p>{entry.text}</p>
                        {link ? (
                          <a href={link} download={entry.filename ?? ""}>
                            {entry.filename ?? ""}
                          </a>
                        ) : null}
                      </article>
                    );
                  })}
              </div>
            </>
          ) : (
            <p>{t("Select or create a ticket.")}</p>
          )}
          {composer ? (
            <>
              <textarea
                value={message}
                placeholder={t("Write a message…")}
                aria-label={t("Write a message…")}
                onChange={(event) => setMessage(event.target.value)}
              />
              <div className="tk-controls">
                <input type="file" accept="image/png,image/jpeg,image/webp" onChange={chooseFile} />
                {attachment ? (
                  <button type="button" onClick={() => setAttachment(null)}>
                    {attachment.filename} ×
                  </button>
                ) : null}
                <button type="button" disabled={blocked} onClick={() => void send()}>
                  {t("Send")}
                </button>
              </div>
            </>
          ) : null}
        </article>
      </div>
    </section>
  );
}

export default function TicketsPage({ punishmentId, appeal }: PageModuleProps) {
  return <Tickets punishment={punishmentId ?? ""} initialAppeal={appeal === true} />;
}
