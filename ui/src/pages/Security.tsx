// Place of the Security page module: its feature fills it; until then it renders nothing.
import "./Security.css";
import type { PageModuleProps } from "../shell/features";

export default function SecurityPage(_props: PageModuleProps) {
  return null;
}
