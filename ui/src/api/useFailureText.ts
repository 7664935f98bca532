// The error line of a polled page: each failed load puts its text there, and it stays through later
// successful loads until the page clears it (a refresh, a successful action) or is shown anew.
import type { UseQueryResult } from "@tanstack/react-query";
import { useState } from "react";
import { errorText } from "./request";

export function useFailureText(query: Pick<UseQueryResult, "isError" | "error" | "errorUpdatedAt">) {
  const [text, setText] = useState("");
  // The failure last put on the line, so each one is put there once.
  const [shown, setShown] = useState("");
  const failure = query.isError ? errorText(query.error) : "";
  const failed = failure ? `${query.errorUpdatedAt}\n${failure}` : "";
  if (failed && failed !== shown) {
    setShown(failed);
    setText(failure);
  }
  return [text, setText] as const;
}
