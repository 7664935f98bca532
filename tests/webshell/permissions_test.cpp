// The main window's permission set as the shell applies it, with the real fs, path and
// opener plugins on a temporary application-data folder.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>

#include "shell/app_run.hpp"
#include "support/failure_text.hpp"
#include "webshell/capability.hpp"
#include "webshell/fs_plugin.hpp"
#include "webshell/opener_plugin.hpp"
#include "webshell/path_plugin.hpp"

using vesk::testing::failure_text;

namespace vesk::webshell {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::optional<Answer> answer;
  bool ok() const { return answer && answer->kind != Answer::Kind::rejection; }
  std::string text() const { return answer ? answer->text : "<no answer>"; }
};

class PermissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vesk-permissions-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    data_ = root_ / "data" / "net.poltaru.vesk.windows";
    fs::create_directories(data_ / "backgrounds" / "sub");
    fs::create_directories(root_ / "outside");
    write(data_ / "backgrounds" / "a.png", "png!");
    write(data_ / "backgrounds" / "sub" / "b.png", "deep");
    write(data_ / "secret.txt", "secret");
    write(root_ / "outside" / "c.png", "outside");
    fs::create_symlink("../secret.txt", data_ / "backgrounds" / "link.png");
    fs::create_symlink(root_ / "outside", data_ / "backgrounds" / "away");
    capability_ = shell::main_window_capability();
  }
  void TearDown() override { fs::remove_all(root_); }

  static void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  Invocation call(std::string command, nlohmann::json args, Outcome& outcome) {
    AppHandle app{"net.poltaru.vesk.windows", data_, {}};
    return Invocation{std::move(command), std::move(args), std::move(app),
                      Reply([&outcome](Answer answer) { outcome.answer = std::move(answer); })};
  }

  // Admits the call as the shell does for the main window, then runs the plugin.
  Outcome run(Plugin& plugin, const std::string& command, nlohmann::json args) {
    Outcome outcome;
    {
      Invocation invocation = call(command, std::move(args), outcome);
      auto scope = admit(capability_, command, "main", true);
      if (!scope) {
        invocation.reply.reject(scope.error());
      } else {
        std::string_view name = std::string_view(command).substr(command.find('|') + 1);
        if (&plugin == &fs_) {
          run_fs_command(name, *scope, invocation);
        } else if (!plugin.handle(name, *scope, invocation)) {
          invocation.reply.reject("unknown");
        }
      }
    }
    return outcome;
  }

  static nlohmann::json in_app_data(const std::string& path) {
    return {{"path", path}, {"options", {{"baseDir", 14}}}};
  }

  fs::path root_;
  fs::path data_;
  Capability capability_;
  FsPlugin fs_;
  PathPlugin path_;
  std::vector<std::string> opened_;
  OpenerPlugin opener_{[this](const std::string& uri) -> std::expected<void, std::string> {
    opened_.push_back(uri);
    return {};
  }};
};

TEST_F(PermissionsTest, GrantsExactlyTheListedCommandsToTheMainWindow) {
  EXPECT_EQ(capability_.allowed.size(), 98u);
  EXPECT_EQ(capability_.scopes.size(), 6u);
  struct Case {
    const char* command;
    bool allowed;
  };
  const Case cases[] = {
      {"plugin:fs|mkdir", true},
      {"plugin:fs|read_dir", true},
      {"plugin:fs|read_file", true},
      {"plugin:fs|stat", true},
      {"plugin:path|join", true},
      {"plugin:path|resolve_directory", true},
      {"plugin:opener|open_url", true},
      {"plugin:opener|open_path", true},
      {"plugin:window|title", true},
      {"plugin:app|version", true},
      {"plugin:menu|popup", true},
      {"plugin:event|listen", true},
      {"plugin:fs|write_file", false},
      {"plugin:fs|remove", false},
      {"plugin:fs|rename", false},
      {"plugin:fs|watch", false},
      {"plugin:fs|write_text_file", false},
      {"plugin:updater|check", false},
      {"plugin:updater|download_and_install", false},
      {"plugin:log|log", false},
      {"plugin:opener|reveal_item_in_dir", false},
      {"plugin:window|close", false},
      {"plugin:FS|read_dir", false},
      {"runtime_status", false},
  };
  for (const Case& c : cases) {
    auto admitted = admit(capability_, c.command, "main", true);
    EXPECT_EQ(admitted.has_value(), c.allowed) << c.command;
    if (!c.allowed) {
      EXPECT_EQ(failure_text(admitted), std::string("Command ") + c.command + " not allowed by ACL");
    }
  }
  EXPECT_FALSE(admit(capability_, "plugin:fs|read_dir", "settings", true)) << "another window";
  EXPECT_FALSE(admit(capability_, "plugin:fs|read_dir", "main", false)) << "a remote page";
  EXPECT_EQ(capability_.allowed.at("plugin:window|title").size(), 2u);
  EXPECT_EQ(capability_.allowed.at("plugin:fs|read_file").size(), 1u);
}

TEST_F(PermissionsTest, FileSystemCallsStayInsideTheBackgroundsFolder) {
  const std::string backgrounds = (data_ / "backgrounds").string();
  struct Case {
    const char* name;
    const char* command;
    nlohmann::json args;
    bool ok;
  };
  const Case cases[] = {
      {"read a file in the folder", "plugin:fs|read_file", in_app_data("backgrounds/a.png"), true},
      {"stat a file in the folder", "plugin:fs|stat", in_app_data("backgrounds/a.png"), true},
      {"list the folder", "plugin:fs|read_dir", in_app_data("backgrounds"), true},
      {"absolute path in the folder", "plugin:fs|read_file", {{"path", backgrounds + "/a.png"}}, true},
      {"read a file in a subfolder", "plugin:fs|read_file", in_app_data("backgrounds/sub/b.png"), false},
      {"list a subfolder", "plugin:fs|read_dir", in_app_data("backgrounds/sub"), false},
      {"read beside the folder", "plugin:fs|read_file", in_app_data("secret.txt"), false},
      {"dot-dot out of the folder", "plugin:fs|read_file", in_app_data("backgrounds/../secret.txt"), false},
      {"a link out of the folder", "plugin:fs|read_file", in_app_data("backgrounds/link.png"), false},
      {"through a linked folder", "plugin:fs|read_file", in_app_data("backgrounds/away/c.png"), false},
      {"stat through a link", "plugin:fs|stat", in_app_data("backgrounds/link.png"), false},
      {"list the data folder", "plugin:fs|read_dir", in_app_data(""), false},
      {"relative path without a base", "plugin:fs|read_file", {{"path", "backgrounds/a.png"}}, false},
      {"another base folder", "plugin:fs|read_file", {{"path", "a.png"}, {"options", {{"baseDir", 4}}}}, false},
      {"mkdir below the folder", "plugin:fs|mkdir", in_app_data("backgrounds/new"), false},
      {"write", "plugin:fs|write_file", in_app_data("backgrounds/x.png"), false},
  };
  for (const Case& c : cases) {
    Outcome outcome = run(fs_, c.command, c.args);
    EXPECT_EQ(outcome.ok(), c.ok) << c.name << ": " << outcome.text();
  }
  EXPECT_FALSE(fs::exists(data_ / "backgrounds" / "new"));
}

TEST_F(PermissionsTest, ARefusalShowsAtMost256CharactersOfThePath) {
  const std::string short_path = "/elsewhere/" + std::string(245, 'a');  // 256 characters
  Outcome at_limit = run(fs_, "plugin:fs|read_file", {{"path", short_path}});
  EXPECT_EQ(at_limit.text(), "forbidden path: " + short_path);
  std::string wide = "/elsewhere/";
  for (int i = 0; i < 300; ++i) wide += "\xc3\xa9";  // é, two bytes each
  Outcome clipped = run(fs_, "plugin:fs|read_file", {{"path", wide}});
  EXPECT_EQ(clipped.text(), "forbidden path: " + wide.substr(0, 11 + 2 * 245) + "…");
  const std::string huge = "/elsewhere/" + std::string(50'000'000, 'b');
  Outcome bounded = run(fs_, "plugin:fs|stat", {{"path", huge}});
  EXPECT_EQ(bounded.text(), "forbidden path: " + huge.substr(0, 256) + "…");
}

TEST_F(PermissionsTest, FileSystemAnswersCarryTheirData) {
  Outcome read = run(fs_, "plugin:fs|read_file", in_app_data("backgrounds/a.png"));
  ASSERT_TRUE(read.ok()) << read.text();
  EXPECT_EQ(read.answer->kind, Answer::Kind::bytes);
  EXPECT_EQ(read.answer->bytes, (Bytes{'p', 'n', 'g', '!'}));

  Outcome stat = run(fs_, "plugin:fs|stat", in_app_data("backgrounds/a.png"));
  ASSERT_TRUE(stat.ok()) << stat.text();
  auto info = nlohmann::json::parse(stat.answer->text);
  EXPECT_EQ(info["size"], 4);
  EXPECT_TRUE(info["mtime"].is_number_integer()) << info.dump();
  EXPECT_EQ(info["isFile"], true);

  Outcome list = run(fs_, "plugin:fs|read_dir", in_app_data("backgrounds"));
  ASSERT_TRUE(list.ok()) << list.text();
  std::set<std::string> names;
  for (const auto& entry : nlohmann::json::parse(list.answer->text)) names.insert(entry["name"]);
  EXPECT_EQ(names, (std::set<std::string>{"a.png", "sub", "link.png", "away"}));

  Outcome missing = run(fs_, "plugin:fs|read_file", in_app_data("backgrounds/none.png"));
  EXPECT_EQ(missing.text(), "No such file or directory (os error 2)");
}

// Only a regular file within the cap is read; anything else in a file's place answers at once.
TEST_F(PermissionsTest, ReadFileRefusesAnythingButARegularFileAtOnce) {
  const fs::path fifo = data_ / "backgrounds" / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Character device 1:5 (zero); making one needs the right to, so that row may be left out.
  const fs::path device = data_ / "backgrounds" / "zero.png";
  const bool have_device = ::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
  const fs::path large = data_ / "backgrounds" / "large.png";
  std::ofstream(large, std::ios::binary).close();
  fs::resize_file(large, fs_read_file_cap_bytes + 1);
  struct Case {
    const char* name;
    const char* path;
    std::string text;
  };
  std::vector<Case> cases = {
      {"a named pipe with no writer", "backgrounds/pipe.png", "Not a regular file"},
      {"a folder", "backgrounds/sub", "Not a regular file"},
      {"one byte over the cap", "backgrounds/large.png", "File too large"},
  };
  if (have_device) cases.push_back({"a character device", "backgrounds/zero.png", "Not a regular file"});
  for (const auto& c : cases) {
    auto answer = std::async(std::launch::async, [&] { return run(fs_, "plugin:fs|read_file", in_app_data(c.path)); });
    if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << c.name << ": no answer within 5 s";
      // Let a read waiting on the pipe end, so the test can.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
    EXPECT_EQ(answer.get().text(), c.text) << c.name;
  }
  std::ofstream(data_ / "backgrounds" / "at-cap.png", std::ios::binary).close();
  fs::resize_file(data_ / "backgrounds" / "at-cap.png", fs_read_file_cap_bytes);
  Outcome at_cap = run(fs_, "plugin:fs|read_file", in_app_data("backgrounds/at-cap.png"));
  ASSERT_TRUE(at_cap.ok()) << at_cap.text();
  EXPECT_EQ(at_cap.answer->bytes.size(), fs_read_file_cap_bytes);
}

TEST_F(PermissionsTest, MkdirCreatesTheFolderWhenMissing) {
  fs::remove_all(data_ / "backgrounds");
  Outcome made = run(fs_, "plugin:fs|mkdir",
                     {{"path", "backgrounds"}, {"options", {{"baseDir", 14}, {"recursive", true}}}});
  ASSERT_TRUE(made.ok()) << made.text();
  EXPECT_TRUE(fs::is_directory(data_ / "backgrounds"));
  Outcome again = run(fs_, "plugin:fs|mkdir",
                      {{"path", "backgrounds"}, {"options", {{"baseDir", 14}, {"recursive", true}}}});
  EXPECT_TRUE(again.ok()) << again.text();
}

TEST_F(PermissionsTest, ALinkedBackgroundsFolderDoesNotWidenTheScope) {
  fs::remove_all(data_ / "backgrounds");
  fs::create_symlink(root_ / "outside", data_ / "backgrounds");
  EXPECT_FALSE(run(fs_, "plugin:fs|read_dir", in_app_data("backgrounds")).ok());
  EXPECT_FALSE(run(fs_, "plugin:fs|read_file", in_app_data("backgrounds/c.png")).ok());
}

TEST_F(PermissionsTest, OpenerOpensHttpsAndTheFolderOnly) {
  struct Case {
    const char* name;
    const char* command;
    nlohmann::json args;
    const char* opened;  // null: refused
  };
  const std::string folder = (data_ / "backgrounds").string();
  const Case cases[] = {
      {"any https page", "plugin:opener|open_url", {{"url", "https://discord.gg/abc"}}, "https://discord.gg/abc"},
      {"the sign-in page",
       "plugin:opener|open_url",
       {{"url", "https://www.microsoft.com/link"}},
       "https://www.microsoft.com/link"},
      {"http", "plugin:opener|open_url", {{"url", "http://example.com/"}}, nullptr},
      {"mailto", "plugin:opener|open_url", {{"url", "mailto:a@b.cz"}}, nullptr},
      {"file", "plugin:opener|open_url", {{"url", "file:///etc/passwd"}}, nullptr},
      {"not a url", "plugin:opener|open_url", {{"url", "https://"}}, nullptr},
      {"with a chosen program", "plugin:opener|open_url", {{"url", "https://a.cz/"}, {"with", "firefox"}}, nullptr},
      {"the backgrounds folder", "plugin:opener|open_path", {{"path", folder}}, "file://"},
      {"the data folder", "plugin:opener|open_path", {{"path", data_.string()}}, nullptr},
      {"a file in the folder", "plugin:opener|open_path", {{"path", folder + "/a.png"}}, nullptr},
      {"a relative folder", "plugin:opener|open_path", {{"path", "backgrounds"}}, nullptr},
  };
  for (const Case& c : cases) {
    opened_.clear();
    Outcome outcome = run(opener_, c.command, c.args);
    if (c.opened) {
      EXPECT_TRUE(outcome.ok()) << c.name << ": " << outcome.text();
      ASSERT_EQ(opened_.size(), 1u) << c.name;
      EXPECT_TRUE(opened_[0].starts_with(c.opened)) << c.name << ": " << opened_[0];
    } else {
      EXPECT_FALSE(outcome.ok()) << c.name;
      EXPECT_TRUE(opened_.empty()) << c.name;
    }
  }
  Outcome refused = run(opener_, "plugin:opener|open_url", {{"url", "http://example.com/"}});
  EXPECT_EQ(refused.text(), "Not allowed to open url http://example.com/");
}

TEST_F(PermissionsTest, PathCommandsNameTheDataFolder) {
  Outcome folder = run(path_, "plugin:path|resolve_directory", {{"directory", 14}});
  ASSERT_TRUE(folder.ok()) << folder.text();
  EXPECT_EQ(nlohmann::json::parse(folder.answer->text), data_.string());
  Outcome joined = run(path_, "plugin:path|join", {{"paths", {data_.string(), "backgrounds"}}});
  ASSERT_TRUE(joined.ok()) << joined.text();
  EXPECT_EQ(nlohmann::json::parse(joined.answer->text), (data_ / "backgrounds").string());
  EXPECT_FALSE(run(path_, "plugin:path|resolve_directory", {{"directory", 99}}).ok());
}

TEST(Glob, MatchesLikeTheScopePatterns) {
  struct Case {
    const char* pattern;
    const char* text;
    bool separator;
    bool match;
  };
  const Case cases[] = {
      {"/d/backgrounds/*", "/d/backgrounds/a.png", true, true},
      {"/d/backgrounds/*", "/d/backgrounds/sub/a.png", true, false},
      {"/d/backgrounds/*", "/d/backgrounds", true, false},
      {"/d/**", "/d/a/b/c", true, true},
      {"https://**", "https://a.cz/x/y?z", false, true},
      {"https://**", "http://a.cz/", false, false},
      {"main", "main", false, true},
      {"main", "main2", false, false},
      {"a?c", "abc", true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(glob_match(c.pattern, c.text, c.separator), c.match) << c.pattern << " ~ " << c.text;
}

TEST(Glob, TheDataFoldersOwnNameIsNeverAGlob) {
  struct Case {
    const char* name;
    const char* data_dir;
    const char* path;
    bool inside;
  };
  const Case cases[] = {
      {"? in the folder, its own file", "/srv/vesk-a?b/app", "/srv/vesk-a?b/app/backgrounds/x.png", true},
      {"? in the folder, another folder", "/srv/vesk-a?b/app", "/srv/vesk-aXb/app/backgrounds/x.png", false},
      {"* in the folder, its own file", "/srv/vesk-a*b/app", "/srv/vesk-a*b/app/backgrounds/x.png", true},
      {"* in the folder, another folder", "/srv/vesk-a*b/app", "/srv/vesk-aXYZb/app/backgrounds/x.png", false},
      {"[ in the folder, its own file", "/srv/vesk-a[b]/app", "/srv/vesk-a[b]/app/backgrounds/x.png", true},
      {"[ in the folder, another folder", "/srv/vesk-a[b]/app", "/srv/vesk-ab/app/backgrounds/x.png", false},
      {"** in the folder, its own file", "/srv/**/app", "/srv/**/app/backgrounds/x.png", true},
      {"** in the folder, a deeper folder", "/srv/**/app", "/srv/q/r/app/backgrounds/x.png", false},
      {"backslash in the folder, its own file", "/srv/a\\*b/app", "/srv/a\\*b/app/backgrounds/x.png", true},
      {"backslash in the folder, another folder", "/srv/a\\*b/app", "/srv/a\\XXb/app/backgrounds/x.png", false},
      {"the tail is still a glob", "/srv/a?b/app", "/srv/a?b/app/backgrounds/sub/x.png", false},
  };
  CommandScope scope;
  scope.allow.push_back(ScopeEntry{ScopeEntry::Kind::path, "$APPDATA/backgrounds/*"});
  for (const Case& c : cases) {
    EXPECT_EQ(path_in_scope(scope, c.path, c.data_dir), c.inside) << c.name;
  }
  EXPECT_EQ(expand_path_pattern("$APPDATA/backgrounds/*", "/srv/a?b*[c]\\d"),
            "/srv/a\\?b\\*\\[c\\]\\\\d/backgrounds/*");
  EXPECT_TRUE(glob_match(escape_glob("/a?*[]\\b"), "/a?*[]\\b", true));
}

}  // namespace
}  // namespace vesk::webshell
