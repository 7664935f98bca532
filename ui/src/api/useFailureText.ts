// The error line of a polled page: each failed load puts its text there, and it stays through later
// successful loads until the page clears it (a refresh, a successful action) or is shown anew.
import type { UseQueryResult } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { errorText } from "./request";

export function useFailureText(query: Pick<UseQueryResult, "isError" | "error" | "errorUpdatedAt">) {
  const [text, setText] = useState("");
  const failure = query.isError ? errorText(query.error) : "";
  const failedAt = query.errorUpdatedAt;
  useEffect(() => {
    if (failure) setText(failure);
  }, [failure, failedAt]);
  return [text, setText] as const;
}
