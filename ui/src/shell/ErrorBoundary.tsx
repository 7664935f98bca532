// Holds a render failure to the part of the window it happened in: that part shows a card with
// "Try again", while the header, the navigation and the other pages keep working.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { useTranslation } from "../i18n";

function FailureCard({ retry }: { retry: () => void }) {
  const { t } = useTranslation();
  return (
    <section className="panel render-failure" role="alert">
      <h3>This part of Vesk could not be shown.</h3>
      <p className="muted">The server sent something it could not show.</p>
      <button type="button" className="secondary-button" onClick={retry}>
        {t("Try again")}
      </button>
    </section>
  );
}

interface ErrorBoundaryProps {
  children: ReactNode;
  // A change of this value (another page, another server) clears a shown failure.
  resetKey?: unknown;
}

interface ErrorBoundaryState {
  failed: boolean;
  resetKey: unknown;
}

export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  state: ErrorBoundaryState = { failed: false, resetKey: undefined };

  static getDerivedStateFromError(): Partial<ErrorBoundaryState> {
    return { failed: true };
  }

  static getDerivedStateFromProps(props: ErrorBoundaryProps, state: ErrorBoundaryState): Partial<ErrorBoundaryState> | null {
    if (props.resetKey !== state.resetKey) return { failed: false, resetKey: props.resetKey };
    return null;
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("render failure", error, info.componentStack);
  }

  private retry = () => this.setState({ failed: false });

  render(): ReactNode {
    return this.state.failed ? <FailureCard retry={this.retry} /> : this.props.children;
  }
}
