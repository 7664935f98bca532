import { useCallback, useEffect, useRef, useState } from "react";

export const TOAST_MS = 4_500;

// One toast at a time: a new text replaces the shown one and restarts the timer.
export function useToast() {
  const [text, setText] = useState("");
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const show = useCallback((next: string) => {
    clearTimeout(timer.current);
    setText(next);
    timer.current = setTimeout(() => setText(""), TOAST_MS);
  }, []);

  const close = useCallback(() => {
    clearTimeout(timer.current);
    setText("");
  }, []);

  useEffect(() => () => clearTimeout(timer.current), []);

  return { text, show, close };
}
