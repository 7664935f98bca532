// Shapes of Core API answers, checked before any view sees them. The rules: a field of the wrong type
// counts as missing, a list entry that is not a valid record is dropped, and an answer that is not of
// its kind at all (a list that is not a list, an object that is not an object) is a failed load.
import * as v from "valibot";

export { v };

type AnySchema = v.GenericSchema<unknown, unknown>;

// A JSON object: a list is not one (the schema library would read a list's indexes as keys).
const notList = v.custom<Record<string, unknown>>((value) => typeof value === "object" && value !== null && !Array.isArray(value));

// A record with the given fields; other keys are dropped.
export function record<E extends v.ObjectEntries>(entries: E) {
  return v.pipe(notList, v.object(entries));
}

// A record with the given fields whose other keys pass through unchanged.
export function looseRecord<E extends v.ObjectEntries>(entries: E) {
  return v.pipe(notList, v.looseObject(entries));
}

// A field that reads as undefined when it is absent or of the wrong type.
export function field<S extends AnySchema>(schema: S) {
  return v.fallback(v.optional(schema), undefined);
}

// Like `field`, but an explicit null stays null (for fields whose null means something).
export function nullableField<S extends AnySchema>(schema: S) {
  return v.fallback(v.nullish(schema), undefined);
}

// A list whose entries that do not match are dropped; anything but an array fails.
export function listOf<S extends AnySchema>(entry: S) {
  return v.pipe(
    v.array(v.unknown()),
    v.transform((items) => {
      const kept: v.InferOutput<S>[] = [];
      for (const item of items) {
        const result = v.safeParse(entry, item);
        if (result.success) kept.push(result.output);
      }
      return kept;
    }),
  );
}

// A list field: undefined when absent or not a list, else its valid entries.
export function listField<S extends AnySchema>(entry: S) {
  return field(listOf(entry));
}

// Texts shown as they are. An id may come as text or as a number; it is always handled as text.
export const text = () => v.string();
export const id = () =>
  v.pipe(
    v.union([v.string(), v.pipe(v.number(), v.finite())]),
    v.transform((value) => String(value)),
  );
export const count = () => v.pipe(v.number(), v.finite());

// A failed load of an answer that is not of its kind.
export class AnswerShapeError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "Error";
  }
}

export const INVALID_ANSWER = "Invalid answer";

// Each schema's last answer and its result: the same answer object again (an unchanged poll answer,
// see `parseJson`) gives the same record without checking it again.
const lastChecks = new WeakMap<AnySchema, { answer: unknown; result: v.SafeParseResult<AnySchema> }>();

function check<S extends AnySchema>(schema: S, answer: unknown): v.SafeParseResult<S> {
  const held = lastChecks.get(schema);
  if (held && held.answer === answer) return held.result as v.SafeParseResult<S>;
  const result = v.safeParse(schema, answer);
  lastChecks.set(schema, { answer, result });
  return result;
}

// Checks an answer against its schema; throws `AnswerShapeError` with `failure` when it does not fit.
export function parseAnswer<S extends AnySchema>(schema: S, answer: unknown, failure: string = INVALID_ANSWER): v.InferOutput<S> {
  const result = check(schema, answer);
  if (!result.success) throw new AnswerShapeError(failure);
  return result.output;
}

// The same check without a throw: null when the answer does not fit.
export function readAnswer<S extends AnySchema>(schema: S, answer: unknown): v.InferOutput<S> | null {
  const result = check(schema, answer);
  return result.success ? result.output : null;
}

// A field with a value for when it is absent or of the wrong type.
export function fieldOr<S extends AnySchema>(schema: S, value: v.InferOutput<S>) {
  return v.fallback(v.optional(schema, value), value);
}

// A picture address the page may load: http(s), an inline image or a blob; anything else (a
// `javascript:` address, text that is no URL) counts as missing.
export function isPictureUrl(value: string): boolean {
  if (value.startsWith("data:")) return /^data:image\/[a-z0-9.+-]+[;,]/i.test(value);
  try {
    const url = new URL(value, document.baseURI);
    return url.protocol === "https:" || url.protocol === "http:" || url.protocol === "blob:" || url.protocol === "vesk:";
  } catch {
    return false;
  }
}

export const pictureUrl = () => v.pipe(v.string(), v.check(isPictureUrl));
