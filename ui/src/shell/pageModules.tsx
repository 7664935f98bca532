// The six page modules, each loaded with its own stylesheet the first time it is shown.
import { lazy, memo, Suspense, type ComponentType, type LazyExoticComponent, type ReactNode } from "react";
import { useTranslation } from "../i18n";
import type { PageModuleProps } from "../shared/pageModule";
import { ErrorBoundary } from "./ErrorBoundary";

export const SecurityModule = lazy(() => import("../security/Security"));
export const NewsModule = lazy(() => import("../news/News"));
export const CommunicationModule = lazy(() => import("../chat/Communication"));
export const RecruitmentModule = lazy(() => import("../recruitment/Recruitment"));
export const ReportsModule = lazy(() => import("../cases/Reports"));
export const TicketsModule = lazy(() => import("../cases/Tickets"));

export function ModuleLoading() {
  const { t } = useTranslation();
  return (
    <div role="status" style={{ padding: 16, opacity: 0.7 }}>
      {t("Loading…")}
    </div>
  );
}

export const PageModule = memo(function PageModule({
  module: Module,
  fallback,
  ...props
}: { module: LazyExoticComponent<ComponentType<PageModuleProps>>; fallback?: ReactNode } & PageModuleProps) {
  return (
    <ErrorBoundary>
      <Suspense fallback={fallback ?? <ModuleLoading />}>
        <Module {...props} />
      </Suspense>
    </ErrorBoundary>
  );
});
