import "./styles/main.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
// Importing the endpoints runs the origin check: a refused origin stops here and nothing renders.
import "./config/endpoints";
import { LanguageProvider } from "./i18n";
import { AuthProvider } from "./auth/AuthProvider";
import { UpdatePrompt } from "./update/UpdatePrompt";
import { AppShell } from "./shell/AppShell";
import { ErrorBoundary } from "./shell/ErrorBoundary";
import { QueryClientProvider } from "@tanstack/react-query";
import { queryClient } from "./api/queryClient";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <QueryClientProvider client={queryClient}>
      <LanguageProvider>
        <ErrorBoundary>
          <AuthProvider>
            <ErrorBoundary>
              <AppShell />
            </ErrorBoundary>
          </AuthProvider>
        </ErrorBoundary>
        <ErrorBoundary>
          <UpdatePrompt />
        </ErrorBoundary>
      </LanguageProvider>
    </QueryClientProvider>
  </StrictMode>,
);
