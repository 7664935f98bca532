import { Clock3, Footprints, Pickaxe, Skull, Swords, type LucideIcon } from "lucide-react";
import { numberFormat } from "../api/formats";
import { formatPlayTime, type LinkedMinecraftAccount } from "./features";

export interface Metric {
  name: string;
  value: string;
  icon: LucideIcon;
}

function numberText(value: unknown, language: string, suffix = ""): string {
  if (typeof value !== "number" || !Number.isFinite(value)) return "—";
  return numberFormat(language).format(value) + suffix;
}

// The five statistics of the linked game account, in their display order.
export function playerMetrics(
  minecraft: LinkedMinecraftAccount | null | undefined,
  language: string,
  t: (key: string) => string,
): Metric[] {
  const metrics = minecraft?.metrics ?? {};
  const playSeconds = metrics.playTimeSeconds ?? minecraft?.playedSeconds;
  return [
    { name: t("Play time"), value: formatPlayTime(playSeconds, language), icon: Clock3 },
    { name: t("Blocks mined"), value: numberText(metrics.blocksMined, language), icon: Pickaxe },
    { name: t("Distance walked"), value: numberText(metrics.distanceWalked, language, " m"), icon: Footprints },
    { name: t("Mobs defeated"), value: numberText(metrics.mobsDefeated, language), icon: Swords },
    { name: t("Deaths"), value: numberText(metrics.deaths, language), icon: Skull },
  ];
}
