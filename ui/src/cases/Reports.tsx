// The player's reports of other players: the list with search and status filter, the chosen report
// with the moderators' public outcome, and the report form with an optional screenshot.
import "./cases.css";
import "./Reports.css";
import { useContext, useState, type ChangeEvent } from "react";
import { TokenContext } from "../auth/contexts";
import { useTranslation } from "../i18n";
import type { PageModuleProps } from "../shared/pageModule";
import {
  REPORT_CATEGORIES,
  REPORT_STATUSES,
  caseStatusLabel,
  filterReports,
  readAsDataUrl,
  reportFileRefused,
  reportRequest,
  toReport,
} from "./cases";
import { CaseList } from "./CaseList";
import { useCases } from "./useCases";

const DEFAULT_CATEGORY = REPORT_CATEGORIES[0];

export function Reports() {
  const token = useContext(TokenContext);
  const { t } = useTranslation();
  const { items, error, setError, act } = useCases("reports", reportRequest, token, toReport);
  const [chosen, setChosen] = useState<string | null>(null);
  const [create, setCreate] = useState(false);
  const [target, setTarget] = useState("");
  const [category, setCategory] = useState(DEFAULT_CATEGORY);
  const [description, setDescription] = useState("");
  const [screenshot, setScreenshot] = useState("");
  const [reading, setReading] = useState(false);

  const report = chosen === null ? undefined : items.find((item) => item.id === chosen);

  const reportPlayer = () => {
    setCreate(true);
    setChosen(null);
    setTarget("");
    setDescription("");
    setScreenshot("");
    setCategory(DEFAULT_CATEGORY);
    setError("");
  };

  const choose = (id: string) => {
    setChosen(id);
    setCreate(false);
  };

  const chooseFile = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = "";
    if (!file) return;
    if (reportFileRefused(file.size, file.type)) {
      setError("Invalid image / max 1 MB");
      return;
    }
    setReading(true);
    readAsDataUrl(file).then(
      (data) => {
        setScreenshot(data);
        setReading(false);
        setError("");
      },
      () => {
        setReading(false);
        setError("Unable to read image");
      },
    );
  };

  const submit = async () => {
    const created = await act({ action: "create", target, category, text: description, attachment: screenshot });
    if (!created) return;
    setChosen(created.id);
    setCreate(false);
  };

  const blocked = target.trim() === "" || description.trim() === "" || reading;

  return (
    <section className="rp-root">
      <header className="rp-head">
        <h2>{t("My reports")}</h2>
        <button type="button" onClick={reportPlayer}>
          {t("Report a player")}
        </button>
      </header>
      {error ? <p role="alert">{error}</p> : null}
      <div className="rp-layout">
        <CaseList
          prefix="rp"
          searchLabel="Search reports"
          statuses={REPORT_STATUSES}
          cases={items}
          select={filterReports}
          chosen={chosen}
          onChoose={choose}
          title={(item) => (
            <>
              {item.target} · {t(caseStatusLabel(item.category))}
            </>
          )}
        />
        <article className="rp-detail">
          {create ? (
            <>
              <h3>{t("Report a player")}</h3>
              <input
                value={target}
                maxLength={64}
                placeholder={t("Reported player")}
                aria-label={t("Reported player")}
                onChange={(event) => setTarget(event.target.value)}
              />
              <select value={category} onChange={(event) => setCategory(event.target.value)}>
                {REPORT_CATEGORIES.map((value) => (
                  <option key={value} value={value}>
                    {t(value)}
                  </option>
                ))}
              </select>
              <textarea
                value={description}
                maxLength={4000}
                placeholder={t("Describe incident")}
                aria-label={t("Describe incident")}
                onChange={(event) => setDescription(event.target.value)}
              />
              <label>
                <small>{t("Screenshot (max. 1 MB)")}</small>
                <input type="file" accept="image/png,image/jpeg,image/webp" disabled={reading} onChange={chooseFile} />
              </label>
              {screenshot ? <img className="rp-image" src={screenshot} alt="Evidence" /> : null}
              <button type="button" disabled={blocked} onClick={() => void submit()}>
                {t("Submit report")}
              </button>
            </>
          ) : report ? (
            <>
              <h3>
                {report.target} · {t(caseStatusLabel(report.category))}
              </h3>
              <small>
                {report.id} · {t(caseStatusLabel(report.status))} · {report.created}
              </small>
              <p className="rp-description">{report.description}</p>
              {report.evidence ? <img className="rp-image" src={report.evidence} alt="Evidence" /> : null}
              {report.result ? (
                <>
                  <h4>POLTARU Moderation</h4>
                  <p className="rp-description">{report.result}</p>
                </>
              ) : null}
            </>
          ) : (
            <p>{t("Select a report.")}</p>
          )}
        </article>
      </div>
    </section>
  );
}

export default function ReportsPage(_props: PageModuleProps) {
  return <Reports />;
}
