// For logic tests that render hooks of the query layer: a fresh client per test, as the app has one.
import { QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { createQueryClient } from "./queryClient";

let client = createQueryClient();

export function resetTestQueries(): void {
  client.clear();
  client = createQueryClient();
}

export function TestQueries({ children }: { children: ReactNode }) {
  return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}
