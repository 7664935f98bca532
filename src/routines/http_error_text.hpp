#pragma once
// HTTP client failures and their display texts. A failure names its kind, the URL
// it belongs to (when it belongs to one) and, for status failures, the code. The
// display text is a fixed phrase for the kind, the status in parentheses for status
// failures, and " for url (URL)"; the underlying cause is kept for diagnostics but
// never shown.
//
// Thread-safety: plain values and pure functions; any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::routines {

enum class HttpErrorKind : std::uint8_t {
  builder,   // the request could not be built (bad URL, bad header) or the client not made
  request,   // connecting, sending or waiting for the head failed, time-out included
  body,      // reading or writing a body failed (idle limit included)
  decode,    // the body could not be decoded
  redirect,  // a redirect was refused or could not be followed
  upgrade,   // a protocol upgrade failed
  status,    // the answer's status is 400-599 (made by callers that refuse such answers)
  stopped,   // the caller's head handler or chunk sink stopped the transfer with its own text
};

struct HttpError {
  HttpErrorKind kind = HttpErrorKind::request;
  std::string url;           // empty when the failure belongs to no URL
  std::uint16_t status = 0;  // for HttpErrorKind::status
  std::string cause;         // libcurl's detail or the refusal reason; never part of the display text
  std::string stopped_text;  // for HttpErrorKind::stopped: the handler's text, shown unchanged
};

// The standard reason phrase of a status code ("Not Found"); empty when the code has none.
[[nodiscard]] std::string_view reason_phrase(std::uint16_t status);

// "404 Not Found"; "599 <unknown status code>" for a code without a standard phrase.
[[nodiscard]] std::string status_with_reason(std::uint16_t status);

// The display text, e.g. "HTTP status client error (404 Not Found) for url (https://a/b)",
// "error sending request for url (https://a/b)", "builder error". A stopped transfer
// gives the handler's own text.
[[nodiscard]] std::string http_error_text(const HttpError& error);

}  // namespace vesk::routines
