#include "routines/http_error_text.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace vesk::routines {
namespace {

HttpError error_of(HttpErrorKind kind, std::string url, std::uint16_t status = 0) {
  HttpError error;
  error.kind = kind;
  error.url = std::move(url);
  error.status = status;
  error.cause = "the cause is never shown";
  return error;
}

TEST(HttpErrorText, KindsAndStatuses) {
  struct Case {
    std::string_view name;
    HttpError error;
    std::string_view text;
  };
  HttpError stopped = error_of(HttpErrorKind::stopped, "https://github.com/a");
  stopped.stopped_text = "Stažený soubor je příliš velký";
  const Case cases[] = {
      {"404", error_of(HttpErrorKind::status, "https://github.com/a", 404),
       "HTTP status client error (404 Not Found) for url (https://github.com/a)"},
      {"500", error_of(HttpErrorKind::status, "https://github.com/a", 500),
       "HTTP status server error (500 Internal Server Error) for url (https://github.com/a)"},
      {"429", error_of(HttpErrorKind::status, "https://github.com/a", 429),
       "HTTP status client error (429 Too Many Requests) for url (https://github.com/a)"},
      {"status without phrase", error_of(HttpErrorKind::status, "https://github.com/a", 599),
       "HTTP status server error (599 <unknown status code>) for url (https://github.com/a)"},
      {"time-out or transport", error_of(HttpErrorKind::request, "https://github.com/a?x#f"),
       "error sending request for url (https://github.com/a?x#f)"},
      {"redirect", error_of(HttpErrorKind::redirect, "https://github.com/r"),
       "error following redirect for url (https://github.com/r)"},
      {"builder without url", error_of(HttpErrorKind::builder, ""), "builder error"},
      {"builder with url", error_of(HttpErrorKind::builder, "https://github.com/a"),
       "builder error for url (https://github.com/a)"},
      {"body", error_of(HttpErrorKind::body, ""), "request or response body error"},
      {"decode", error_of(HttpErrorKind::decode, ""), "error decoding response body"},
      {"upgrade", error_of(HttpErrorKind::upgrade, ""), "error upgrading connection"},
      {"stopped by a sink", stopped, "Stažený soubor je příliš velký"},
  };
  for (const auto& c : cases) EXPECT_EQ(http_error_text(c.error), c.text) << c.name;
}

TEST(HttpErrorText, ReasonPhrases) {
  EXPECT_EQ(status_with_reason(302), "302 Found");
  EXPECT_EQ(status_with_reason(404), "404 Not Found");
  EXPECT_EQ(status_with_reason(418), "418 I'm a teapot");
  EXPECT_EQ(status_with_reason(299), "299 <unknown status code>");
  EXPECT_TRUE(reason_phrase(600).empty());
}

}  // namespace
}  // namespace vesk::routines
