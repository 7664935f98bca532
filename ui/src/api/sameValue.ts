// True when two decoded answers hold the same data. A poll that changed nothing keeps the value the
// view already has, so React skips the redraw of everything that reads it.
export function sameValue(a: unknown, b: unknown): boolean {
  return Object.is(a, b) || JSON.stringify(a) === JSON.stringify(b);
}
