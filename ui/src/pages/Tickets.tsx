// Place of the Tickets page module: its feature fills it; until then it renders nothing.
import "./Tickets.css";
import type { PageModuleProps } from "../shell/features";

export default function TicketsPage(_props: PageModuleProps) {
  return null;
}
