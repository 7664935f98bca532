// Place of the Recruitment page module: its feature fills it; until then it renders nothing.
import "./Recruitment.css";
import type { PageModuleProps } from "../shell/features";

export default function RecruitmentPage(_props: PageModuleProps) {
  return null;
}
