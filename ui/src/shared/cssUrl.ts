// A CSS url() whose argument is the address written as a JSON string.
export function cssUrl(address: string): string {
  return `url(${JSON.stringify(address)})`;
}
