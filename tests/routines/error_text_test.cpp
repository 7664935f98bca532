#include "routines/error_text.hpp"

#include <cerrno>
#include <future>

#include <gtest/gtest.h>

namespace vesk::routines {
namespace {

TEST(IoErrorText, OperatingSystemErrorsCarryTheirCode) {
  struct Case {
    const char* name;
    std::error_code error;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"system ENOENT", std::error_code(ENOENT, std::system_category()), "No such file or directory (os error 2)"},
      {"generic EACCES", std::make_error_code(std::errc::permission_denied), "Permission denied (os error 13)"},
      {"other category", std::make_error_code(std::future_errc::broken_promise),
       std::make_error_code(std::future_errc::broken_promise).message()},
  };
  for (const auto& c : cases) EXPECT_EQ(io_error_text(c.error), c.expected) << c.name;

  const std::filesystem::filesystem_error fs_error("cannot open", std::filesystem::path("/x/y"),
                                                   std::error_code(ENOSPC, std::system_category()));
  EXPECT_EQ(io_error_text(fs_error), "No space left on device (os error 28)");
}

TEST(JsonErrorText, EndsWithThePositionWhenKnown) {
  EXPECT_EQ(json_error_text(json::JsonError{"trailing characters", 3, 7}), "trailing characters at line 3 column 7");
  EXPECT_EQ(json_error_text(json::JsonError{"missing field `x`", 0, 0}), "missing field `x`");
  try {
    const auto parsed = nlohmann::json::parse("{");
    (void)parsed;
    FAIL() << "the library accepted a broken document";
  } catch (const nlohmann::json::exception& error) {
    const std::string text = json_error_text(error);
    EXPECT_FALSE(text.starts_with("[json.exception")) << text;
    EXPECT_FALSE(text.empty());
  }
}

TEST(FixedErrorTexts, AreTheLibrariesOwn) {
  EXPECT_EQ(clock_error_text(), "second time provided was later than self");
  EXPECT_EQ(join_paths_error_text(platform::PathListError{'"'}), "path segment contains `\"`");
  EXPECT_EQ(join_paths_error_text(platform::PathListError{':'}), "path segment contains separator `:`");
  try {
    std::regex broken("(", std::regex::ECMAScript);
    FAIL() << "the expression engine accepted a broken expression";
  } catch (const std::regex_error& error) {
    EXPECT_EQ(regex_error_text(error), std::string(error.what()));
  }
}

}  // namespace
}  // namespace vesk::routines
