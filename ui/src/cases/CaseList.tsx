// The list column of the tickets and reports pages: search, status filter and one row per case with its
// id, title and status.
import type { ReactNode } from "react";
import { useTranslation } from "../i18n";
import { VirtualRows } from "../shared/VirtualRows";
import { ALL_STATUSES, caseStatusLabel } from "./cases";

export interface CaseListProps<T extends { id: string; status: string }> {
  // Text keys.
  searchLabel: string;
  emptyText?: string;
  statuses: readonly string[];
  cases: readonly T[];
  shown: readonly T[];
  chosen: string | null;
  search: string;
  filter: string;
  onSearch: (text: string) => void;
  onFilter: (status: string) => void;
  onChoose: (id: string) => void;
  title: (item: T) => ReactNode;
}

export function CaseList<T extends { id: string; status: string }>(props: CaseListProps<T>) {
  const { t } = useTranslation();
  const { chosen, onChoose, title } = props;
  return (
    <aside className="case-list case-panel">
      <input
        type="search"
        value={props.search}
        placeholder={t(props.searchLabel)}
        aria-label={t(props.searchLabel)}
        onChange={(event) => props.onSearch(event.target.value)}
      />
      <select value={props.filter} aria-label={t("All statuses")} onChange={(event) => props.onFilter(event.target.value)}>
        <option value={ALL_STATUSES}>{t("All statuses")}</option>
        {props.statuses.map((code) => (
          <option key={code} value={code}>
            {t(caseStatusLabel(code))}
          </option>
        ))}
      </select>
      {props.emptyText && props.cases.length === 0 ? <p>{t(props.emptyText)}</p> : null}
      <VirtualRows
        items={props.shown}
        itemKey={(item) => item.id}
        estimatedHeight={72}
        gap={10}
        renderItem={(item) => (
          <button type="button" className={`case-item${item.id === chosen ? " chosen" : ""}`} onClick={() => onChoose(item.id)}>
            <small>{item.id}</small>
            <strong>{title(item)}</strong>
            <small>{t(caseStatusLabel(item.status))}</small>
          </button>
        )}
      />
    </aside>
  );
}
