// The latest value of a prop or state, for callbacks and effects that must not start anew when it
// changes. It is written after each commit, never during render; a handler may write it ahead of the
// render its change causes.
import { useLayoutEffect, useRef } from "react";

export function useLatest<T>(value: T): { current: T } {
  const latest = useRef(value);
  useLayoutEffect(() => {
    latest.current = value;
  });
  return latest;
}
