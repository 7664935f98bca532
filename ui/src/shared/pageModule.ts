// What the shell hands every page module it loads.
import type { ReactNode } from "react";

export type PageModuleProps = { children?: ReactNode; punishmentId?: string; appeal?: boolean; compact?: boolean };
