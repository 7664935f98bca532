// Place of the Reports page module: its feature fills it; until then it renders nothing.
import "./Reports.css";
import type { PageModuleProps } from "../shell/features";

export default function ReportsPage(_props: PageModuleProps) {
  return null;
}
