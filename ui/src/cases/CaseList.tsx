// The list column of the tickets and reports pages: search, status filter and one row per case with its
// id, title and status.
import { useState, type ReactNode } from "react";
import { useTranslation } from "../i18n";
import { VirtualRows } from "../shared/VirtualRows";
import { ALL_STATUSES, caseStatusLabel } from "./cases";

export interface CaseListProps<T extends { id: string; status: string }> {
  // The page's class prefix: "tk" for tickets, "rp" for reports.
  prefix: string;
  // Text keys.
  searchLabel: string;
  emptyText?: string;
  statuses: readonly string[];
  cases: readonly T[];
  // The cases the status filter and the search text let through.
  select: (cases: readonly T[], filter: string, search: string) => T[];
  chosen: string | null;
  onChoose: (id: string) => void;
  title: (item: T) => ReactNode;
}

export function CaseList<T extends { id: string; status: string }>(props: CaseListProps<T>) {
  const { t } = useTranslation();
  const { chosen, onChoose, title } = props;
  const [filter, setFilter] = useState(ALL_STATUSES);
  const [search, setSearch] = useState("");
  const shown = props.select(props.cases, filter, search);
  return (
    <aside className={`${props.prefix}-list`}>
      <input
        type="search"
        value={search}
        placeholder={t(props.searchLabel)}
        aria-label={t(props.searchLabel)}
        onChange={(event) => setSearch(event.target.value)}
      />
      <select value={filter} aria-label={t("All statuses")} onChange={(event) => setFilter(event.target.value)}>
        <option value={ALL_STATUSES}>{t("All statuses")}</option>
        {props.statuses.map((code) => (
          <option key={code} value={code}>
            {t(caseStatusLabel(code))}
          </option>
        ))}
      </select>
      {props.emptyText && props.cases.length === 0 ? <p>{t(props.emptyText)}</p> : null}
      <VirtualRows
        items={shown}
        itemKey={(item) => item.id}
        estimatedHeight={72}
        gap={10}
        renderItem={(item) => (
          <button type="button" className={`${props.prefix}-item${item.id === chosen ? " chosen" : ""}`} onClick={() => onChoose(item.id)}>
            <small>{item.id}</small>
            <strong>{title(item)}</strong>
            <small>{t(caseStatusLabel(item.status))}</small>
          </button>
        )}
      />
    </aside>
  );
}
