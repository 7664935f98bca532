// Place of the News page module: its feature fills it; until then it renders nothing.
import "./News.css";
import type { PageModuleProps } from "../shell/features";

export default function NewsPage(_props: PageModuleProps) {
  return null;
}
