// Play time for the statistics: "2 hr 5 min", "5 min" or "< 1 min", in the language's short unit words.
import { numberFormat } from "../api/formats";

function unit(language: string, name: "hour" | "minute", value: number): string {
  return numberFormat(language, { style: "unit", unit: name, unitDisplay: "short" }).format(value);
}

export function formatPlayTime(seconds: unknown, language = "en-GB"): string {
  if (typeof seconds !== "number" || !Number.isFinite(seconds)) return "—";
  const minutes = Math.floor(seconds / 60);
  const hours = Math.floor(minutes / 60);
  if (hours > 0) return `${unit(language, "hour", hours)} ${unit(language, "minute", minutes % 60)}`;
  if (minutes > 0) return unit(language, "minute", minutes);
  return `< ${unit(language, "minute", 1)}`;
}
