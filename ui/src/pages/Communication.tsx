// Place of the Communication page module: its feature fills it; until then it renders nothing.
import "./Communication.css";
import type { PageModuleProps } from "../shell/features";

export default function CommunicationPage(_props: PageModuleProps) {
  return null;
}
