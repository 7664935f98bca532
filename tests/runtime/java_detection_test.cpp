// Finding the launcher's Java 25 and the Java shown in the status, against temporary trees:
// the Windows record's folders and names, then the Linux record's.
#include <gtest/gtest.h>

#include <filesystem>

#include "fake_env.hpp"
#include "runtime/java_detection.hpp"
#include "runtime/java_release.hpp"
#include "runtime/launcher_java.hpp"
#include "support/temp_tree.hpp"

namespace vesk::runtime {
namespace {

namespace fs = std::filesystem;
using vesk::testing::env_of;
using vesk::testing::EnvMap;
using vesk::testing::TempTree;

const platform::GamePlatform& windows = platform::windows_game_platform();
const platform::GamePlatform& linux_host = platform::linux_game_platform();

constexpr std::string_view java25_release = "JAVA_VERSION=\"25.0.1\"\nOS_ARCH=\"x86_64\"\n";

// A Java home below the tree: "release" with the given text and the record's Java file.
fs::path make_home(const TempTree& tree, std::string_view rel, std::string_view release,
                   const platform::GamePlatform& host = windows) {
  tree.write(std::string(rel) + "/release", release);
  tree.write(std::string(rel) + "/" + std::string(host.java_exe), "#!/bin/sh\n");
  const fs::path home = tree.root() / fs::path(std::string(rel));
  fs::permissions(home / fs::path(std::string(host.java_exe)), fs::perms::owner_exec, fs::perm_options::add);
  return home;
}

std::string runtime_rel(std::string_view installation, const platform::GamePlatform& host = windows) {
  return std::string(installation) + "/" + launcher_runtime_rel(host);
}

TEST(JavaRelease, Java25X64Table) {
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {"quoted 25 and x86_64", "JAVA_VERSION=\"25\"\nOS_ARCH=\"x86_64\"", true},
      {"quoted 25.0.1", "JAVA_VERSION=\"25.0.1\"\nOS_ARCH=\"x86_64\"\n", true},
      {"amd64", "JAVA_VERSION=\"25\"\nOS_ARCH=\"amd64\"\n", true},
      {"architecture first", "OS_ARCH=\"amd64\"\nIMPLEMENTOR=\"x\"\nJAVA_VERSION=\"25.0.1\"", true},
      {"carriage returns", "JAVA_VERSION=\"25.0.1\"\r\nOS_ARCH=\"x86_64\"\r\n", true},
      {"25 with anything after the full stop", "JAVA_VERSION=\"25.x\nOS_ARCH=\"amd64\"", true},
      {"unquoted 25", "JAVA_VERSION=25\nOS_ARCH=\"x86_64\"\n", false},
      {"21.0.5", "JAVA_VERSION=\"21.0.5\"\nOS_ARCH=\"x86_64\"\n", false},
      {"250", "JAVA_VERSION=\"250\"\nOS_ARCH=\"x86_64\"\n", false},
      {"leading space", " JAVA_VERSION=\"25\"\nOS_ARCH=\"x86_64\"\n", false},
      {"aarch64", "JAVA_VERSION=\"25.0.1\"\nOS_ARCH=\"aarch64\"\n", false},
      {"x86", "JAVA_VERSION=\"25.0.1\"\nOS_ARCH=\"x86\"\n", false},
      {"no architecture", "JAVA_VERSION=\"25.0.1\"\n", false},
      {"lone carriage return is no separator", "JAVA_VERSION=\"25\"\rOS_ARCH=\"x86_64\"", false},
      {"trailing carriage return without line feed", "OS_ARCH=\"x86_64\"\nJAVA_VERSION=\"25\"\r", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_java25_x64_release(c.text), c.accepted) << c.name;
  }
}

TEST(JavaRelease, VersionValueTable) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> version;
  };
  const Case cases[] = {
      {"quoted", "JAVA_VERSION=\"25.0.1\"\n", "25.0.1"},
      {"first of two", "JAVA_VERSION=\"17\"\nJAVA_VERSION=\"25\"", "17"},
      {"empty value", "JAVA_VERSION=\nJAVA_VERSION=\"25\"", ""},
      {"quote only at the start", "JAVA_VERSION=\"21.0.5", "21.0.5"},
      {"inner quotes stay", "JAVA_VERSION=\"\"a\"b\"\"", "a\"b"},
      {"unquoted", "JAVA_VERSION=17.0.2\r\n", "17.0.2"},
      {"no version line", "OS_ARCH=\"x86_64\"\n", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(release_version_value(c.text), c.version) << c.name;
  }
}

TEST(FindJava25Home, FirstCompleteHomeWins) {
  TempTree tree;
  const auto wrong_arch = make_home(tree, "a", "JAVA_VERSION=\"25.0.1\"\nOS_ARCH=\"aarch64\"\n");
  tree.write("b/release", java25_release);  // no bin/java.exe
  tree.write("c/release", java25_release);
  fs::create_directories(tree.root() / "c/bin/java.exe");  // a folder by that name
  const auto no_release = tree.root() / "d";
  fs::create_directories(no_release / "bin");
  const auto good = make_home(tree, "e", java25_release);
  const auto later = make_home(tree, "f", java25_release);
  tree.write("g/release", "JAVA_VERSION=\"25\"\nOS_ARCH=\"\xff\"\n");

  const std::vector<fs::path> candidates{wrong_arch, tree.root() / "b", tree.root() / "c", no_release, good, later};
  EXPECT_EQ(find_java25_home(candidates, windows), good);
  EXPECT_EQ(find_java25_home(std::vector<fs::path>{tree.root() / "g"}, windows), std::nullopt) << "not UTF-8";
  EXPECT_EQ(find_java25_home(std::vector<fs::path>{}, windows), std::nullopt);
}

TEST(LauncherRuntimeDirs, JoinsEachInstallationAndDropsRefusedOnes) {
  TempTree tree;
  fs::create_directories(tree.root() / "real");
  fs::create_directory_symlink(tree.root() / "real", tree.root() / "link");
  const auto dirs = launcher_runtime_dirs(
      std::vector<fs::path>{tree.root() / "one", tree.root() / "link", tree.root() / "two"}, windows);
  ASSERT_EQ(dirs.size(), 2u);
  EXPECT_EQ(dirs[0], tree.root() / "one/runtime/java-runtime-epsilon/windows-x64/java-runtime-epsilon");
  EXPECT_EQ(dirs[1], tree.root() / "two/runtime/java-runtime-epsilon/windows-x64/java-runtime-epsilon");
  EXPECT_EQ(launcher_runtime_dirs(std::vector<fs::path>{tree.root() / "one"}, linux_host),
            std::vector<fs::path>{tree.root() / "one/runtime/java-runtime-epsilon/linux/java-runtime-epsilon"});
}

TEST(MinecraftDir, Table) {
  TempTree tree;
  fs::create_directories(tree.root() / "elsewhere");
  fs::create_directories(tree.root() / "linked");
  fs::create_directory_symlink(tree.root() / "elsewhere", tree.root() / "linked/.minecraft");
  struct Case {
    const char* name;
    EnvMap env;
    std::expected<fs::path, std::string> expected;
  };
  const auto root = tree.root().string();
  const Case cases[] = {
      {"unset", {}, std::unexpected("Windows AppData is unavailable.")},
      {"relative", {{"APPDATA", "AppData/Roaming"}}, std::unexpected("Invalid AppData folder.")},
      {"empty", {{"APPDATA", ""}}, std::unexpected("Invalid AppData folder.")},
      {"absolute", {{"APPDATA", root}}, tree.root() / ".minecraft"},
      {"absolute without a .minecraft yet", {{"APPDATA", root + "/none"}}, tree.root() / "none/.minecraft"},
      {"junction at .minecraft",
       {{"APPDATA", root + "/linked"}},
       std::unexpected("Symbolický odkaz v instalační cestě")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(minecraft_dir(env_of(c.env), windows), c.expected) << c.name;
  }
}

// The launcher folders as a Windows machine has them, each under the tree.
struct LauncherTree {
  TempTree tree;
  std::string appdata = (tree.root() / "Roaming").string();
  std::string local = (tree.root() / "Local").string();
  std::string x86 = (tree.root() / "PF86").string();
  std::string pf = (tree.root() / "PF").string();
  std::string minecraft_rel = "Roaming/.minecraft";
  std::string store_rel = "Local/Packages/Microsoft.4297127D64EC6_8wekyb3d8bbwe/LocalCache/Local";
  std::string x86_rel = "PF86/Minecraft Launcher";
  std::string pf_rel = "PF/Minecraft Launcher";

  EnvMap env() const {
    return {{"APPDATA", appdata}, {"LOCALAPPDATA", local}, {"ProgramFiles(x86)", x86}, {"ProgramFiles", pf}};
  }
  fs::path minecraft() const { return tree.root() / minecraft_rel; }
};

TEST(FindLauncherJava, SearchOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> homes;  // installation folders (relative to the tree) given a Java 25
    std::function<void(EnvMap&, const LauncherTree&)> env_change;
    std::optional<std::string> expected;  // the installation whose runtime wins
  };
  const auto none = [](EnvMap&, const LauncherTree&) {};
  LauncherTree names;
  const std::vector<Case> cases = {
      {"data folder before Program Files", {names.minecraft_rel, names.pf_rel}, none, names.minecraft_rel},
      {"store before Program Files (x86)", {names.store_rel, names.x86_rel}, none, names.store_rel},
      {"Program Files (x86) before Program Files", {names.pf_rel, names.x86_rel}, none, names.x86_rel},
      {"relative LOCALAPPDATA skips the store only",
       {names.store_rel, names.pf_rel},
       [](EnvMap& env, const LauncherTree&) { env["LOCALAPPDATA"] = "Local"; },
       names.pf_rel},
      {"missing ProgramFiles(x86)",
       {names.x86_rel},
       [](EnvMap& env, const LauncherTree&) { env.erase("ProgramFiles(x86)"); },
       std::nullopt},
      {"nothing installed", {}, none, std::nullopt},
  };
  for (const auto& c : cases) {
    LauncherTree layout;
    for (const auto& home : c.homes) {
      make_home(layout.tree, runtime_rel(home), java25_release);
    }
    auto env = layout.env();
    c.env_change(env, layout);
    const auto found = find_launcher_java(layout.minecraft(), env_of(env), windows);
    if (c.expected) {
      EXPECT_EQ(found, layout.tree.root() / runtime_rel(*c.expected)) << c.name;
    } else {
      EXPECT_EQ(found, std::nullopt) << c.name;
    }
  }
}

TEST(FindLauncherJava, JavaHomeIsTheLastCandidate) {
  LauncherTree layout;
  const auto java_home = make_home(layout.tree, "jdk25", java25_release);
  auto env = layout.env();
  env["JAVA_HOME"] = java_home.string();
  EXPECT_EQ(find_launcher_java(layout.minecraft(), env_of(env), windows), java_home);

  const auto launcher = make_home(layout.tree, runtime_rel(layout.pf_rel), java25_release);
  EXPECT_EQ(find_launcher_java(layout.minecraft(), env_of(env), windows), launcher);

  env["JAVA_HOME"] = "jdk25";
  fs::remove_all(launcher);
  EXPECT_EQ(find_launcher_java(layout.minecraft(), env_of(env), windows), std::nullopt) << "relative JAVA_HOME";
}

TEST(FindLauncherJavaExe, ExeOfTheFoundHomeOrNone) {
  LauncherTree layout;
  EXPECT_EQ(find_launcher_java_exe(env_of({}), windows), std::nullopt) << "no APPDATA";
  EXPECT_EQ(find_launcher_java_exe(env_of(layout.env()), windows), std::nullopt) << "nothing installed";
  const auto home = make_home(layout.tree, runtime_rel(layout.minecraft_rel), java25_release);
  EXPECT_EQ(find_launcher_java_exe(env_of(layout.env()), windows), home / "bin/java.exe");
}

TEST(InspectJava, RecordOrNone) {
  TempTree tree;
  const auto home = make_home(tree, "jdk", "IMPLEMENTOR=\"x\"\r\nJAVA_VERSION=\"21.0.5\"\r\n");
  fs::create_directories(tree.root() / "links");
  fs::create_symlink(home / "bin/java.exe", tree.root() / "links/java.exe");
  tree.write("bare/bin/java.exe", "");
  tree.write("empty/release", "JAVA_VERSION=\n");
  tree.write("empty/bin/java.exe", "");

  const auto canonical = fs::canonical(home / "bin/java.exe").string();
  EXPECT_EQ(inspect_java(home / "bin/java.exe", "PATH", windows), (JavaInfo{canonical, "21.0.5", "PATH"}));
  EXPECT_EQ(inspect_java(tree.root() / "links/java.exe", "JAVA_HOME", windows),
            (JavaInfo{canonical, "21.0.5", "JAVA_HOME"}))
      << "a link is resolved and the home read from the target";
  const auto bare = inspect_java(tree.root() / "bare/bin/java.exe", "managed", windows);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->version, std::nullopt) << "no release file";
  const auto empty = inspect_java(tree.root() / "empty/bin/java.exe", "managed", windows);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->version, std::optional<std::string>("")) << "an empty version is not null";
  EXPECT_EQ(inspect_java(home / "bin", "PATH", windows), std::nullopt) << "a folder";
  EXPECT_EQ(inspect_java(home / "bin/missing.exe", "PATH", windows), std::nullopt);

  EXPECT_EQ(java_info_json(*bare).dump(), R"({"path":")" + bare->path + R"(","version":null,"source":"managed"})");
  EXPECT_EQ(java_info_json(JavaInfo{"/j", "25", "PATH"}).dump(), R"({"path":"/j","version":"25","source":"PATH"})");
}

TEST(SelectStatusJava, SearchOrder) {
  LauncherTree layout;
  const auto& tree = layout.tree;
  const auto root = tree.root() / "runtime";
  auto env = layout.env();

  EXPECT_EQ(select_status_java(root, env_of(env), windows), std::nullopt) << "nothing anywhere";

  // PATH: a relative entry is skipped, the absolute folder is reported.
  tree.write("bin/java.exe", "");
  tree.write("tools/java.exe", "");
  // The Windows rule separates PATH entries with ';' (double quotes may hold one).
  env["PATH"] = "bin;" + (tree.root() / "missing").string() + ";\"" + (tree.root() / "tools").string() + "\"";
  auto found = select_status_java(root, env_of(env), windows);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, fs::canonical(tree.root() / "tools/java.exe").string());
  EXPECT_EQ(found->source, "PATH");

  // JAVA_HOME of another Java comes before PATH and is not the launcher's.
  const auto java17 = make_home(tree, "jdk17", "JAVA_VERSION=\"17.0.2\"\nOS_ARCH=\"x86_64\"\n");
  env["JAVA_HOME"] = java17.string();
  found = select_status_java(root, env_of(env), windows);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->source, "JAVA_HOME");
  EXPECT_EQ(found->version, std::optional<std::string>("17.0.2"));

  // The managed runtime comes before JAVA_HOME; the older layout before the plain one.
  make_home(tree, "runtime/java", "JAVA_VERSION=\"25.0.1\"\n");
  found = select_status_java(root, env_of(env), windows);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->source, "managed");
  EXPECT_EQ(found->path, fs::canonical(root / "java/bin/java.exe").string());
  tree.write("runtime/java/temurin-21/Contents/Home/bin/java.exe", "");
  found = select_status_java(root, env_of(env), windows);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, fs::canonical(root / "java/temurin-21/Contents/Home/bin/java.exe").string());

  // A 64-bit Java 25 at JAVA_HOME is the launcher's: it passes before the managed one.
  const auto java25 = make_home(tree, "jdk25", java25_release);
  env["JAVA_HOME"] = java25.string();
  found = select_status_java(root, env_of(env), windows);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->source, "Minecraft Launcher");
  EXPECT_EQ(found->path, fs::canonical(java25 / "bin/java.exe").string());
  EXPECT_EQ(found->version, std::optional<std::string>("25.0.1"));
}

TEST(SelectStatusJava, LinkedMinecraftFolderFallsThroughToManaged) {
  LauncherTree layout;
  const auto& tree = layout.tree;
  make_home(tree, "elsewhere/" + launcher_runtime_rel(windows), java25_release);
  fs::create_directories(tree.root() / "Roaming");
  fs::create_directory_symlink(tree.root() / "elsewhere", layout.minecraft());
  make_home(tree, "runtime/java", "JAVA_VERSION=\"25.0.1\"\n");
  auto env = layout.env();
  EXPECT_EQ(find_launcher_java_exe(env_of(env), windows), std::nullopt);
  const auto found = select_status_java(tree.root() / "runtime", env_of(env), windows);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->source, "managed");
}

// Linux: ~/.minecraft through HOME, the "linux" runtime folder, bin/java.
TEST(MinecraftDir, LinuxTable) {
  TempTree tree;
  fs::create_directories(tree.root() / "elsewhere");
  fs::create_directories(tree.root() / "linked");
  fs::create_directory_symlink(tree.root() / "elsewhere", tree.root() / "linked/.minecraft");
  struct Case {
    const char* name;
    EnvMap env;
    std::expected<fs::path, std::string> expected;
  };
  const auto root = tree.root().string();
  const Case cases[] = {
      {"HOME unset", {{"APPDATA", root}}, std::unexpected("The home folder (HOME) is unavailable.")},
      {"HOME relative", {{"HOME", "home/me"}}, std::unexpected("Invalid home folder (HOME).")},
      {"HOME empty", {{"HOME", ""}}, std::unexpected("Invalid home folder (HOME).")},
      {"absolute", {{"HOME", root}}, tree.root() / ".minecraft"},
      {"link at .minecraft", {{"HOME", root + "/linked"}}, std::unexpected("Symbolický odkaz v instalační cestě")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(minecraft_dir(env_of(c.env), linux_host), c.expected) << c.name;
  }
}

TEST(FindLauncherJava, LinuxSearchesTheGameFolderThenJavaHome) {
  TempTree tree;
  const fs::path minecraft = tree.root() / "home/.minecraft";
  EnvMap env{{"HOME", (tree.root() / "home").string()}};
  // A Windows runtime folder, or a home with only bin/java.exe, is no Linux Java.
  make_home(tree, runtime_rel("home/.minecraft", windows), java25_release, windows);
  make_home(tree, runtime_rel("home/.minecraft", linux_host), java25_release, windows);
  EXPECT_EQ(find_launcher_java_exe(env_of(env), linux_host), std::nullopt);

  const auto java_home = make_home(tree, "jdk25", java25_release, linux_host);
  env["JAVA_HOME"] = java_home.string();
  EXPECT_EQ(find_launcher_java(minecraft, env_of(env), linux_host), java_home);
  EXPECT_EQ(find_launcher_java_exe(env_of(env), linux_host), java_home / "bin/java");

  const auto launcher = make_home(tree, runtime_rel("home/.minecraft", linux_host), java25_release, linux_host);
  EXPECT_EQ(find_launcher_java_exe(env_of(env), linux_host), launcher / "bin/java");
  EXPECT_EQ(find_launcher_java_exe(env_of({{"JAVA_HOME", java_home.string()}}), linux_host), std::nullopt)
      << "without HOME there is no launcher folder";
}

// A Java executable that is a link is refused like any link below a home.
TEST(FindJava25Home, LinuxExecutableThatIsALinkIsRefused) {
  TempTree tree;
  const auto real = make_home(tree, "real", java25_release, linux_host);
  tree.write("linked/release", java25_release);
  fs::create_directories(tree.root() / "linked/bin");
  fs::create_symlink(real / "bin/java", tree.root() / "linked/bin/java");
  EXPECT_EQ(find_java25_home(std::vector<fs::path>{tree.root() / "linked", real}, linux_host), real);
}

// On Linux a `bin/java` must carry an execute bit to count; the Windows record has no such bits.
TEST(JavaDetection, ExecuteBitTable) {
  struct Case {
    const char* name;
    fs::perms mode;
    const platform::GamePlatform* host;
    bool usable;
  };
  const std::vector<Case> cases = {
      {"linux, owner may run it", fs::perms::owner_read | fs::perms::owner_exec, &linux_host, true},
      {"linux, only others may run it", fs::perms::owner_read | fs::perms::others_exec, &linux_host, true},
      {"linux, no execute bit", fs::perms::owner_read | fs::perms::owner_write, &linux_host, false},
      {"windows, no execute bit", fs::perms::owner_read | fs::perms::owner_write, &windows, true},
  };
  for (const auto& c : cases) {
    TempTree tree;
    const auto home = make_home(tree, "jdk25", java25_release, *c.host);
    const fs::path exe = home / fs::path(std::string(c.host->java_exe));
    fs::permissions(exe, c.mode);
    const std::optional<fs::path> expected_home = c.usable ? std::optional<fs::path>(home) : std::nullopt;
    EXPECT_EQ(find_java25_home(std::vector<fs::path>{home}, *c.host), expected_home) << c.name;
    EXPECT_EQ(inspect_java(exe, "PATH", *c.host).has_value(), c.usable) << c.name;
    // The status falls through to the next place, here none at all.
    const auto status = select_status_java(tree.root() / "runtime", env_of({{"JAVA_HOME", home.string()}}), *c.host);
    EXPECT_EQ(status.has_value(), c.usable) << c.name;
  }
}

TEST(SelectStatusJava, LinuxNamesAndJavaHome) {
  TempTree tree;
  const auto root = tree.root() / "runtime";
  EnvMap env{{"HOME", (tree.root() / "home").string()}};
  tree.write("tools/java.exe", "");
  tree.write("tools2/java", "");
  fs::permissions(tree.root() / "tools2/java", fs::perms::owner_exec, fs::perm_options::add);
  env["PATH"] = (tree.root() / "tools").string() + ":" + (tree.root() / "tools2").string();
  auto found = select_status_java(root, env_of(env), linux_host);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, fs::canonical(tree.root() / "tools2/java").string());
  EXPECT_EQ(found->source, "PATH");

  make_home(tree, "runtime/java", "JAVA_VERSION=\"25.0.1\"\n", linux_host);
  found = select_status_java(root, env_of(env), linux_host);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->source, "managed");
  EXPECT_EQ(found->path, fs::canonical(root / "java/bin/java").string());

  // A 64-bit Java 25 at JAVA_HOME: the launcher's with HOME set, JAVA_HOME's without.
  const auto java25 = make_home(tree, "jdk25", java25_release, linux_host);
  env["JAVA_HOME"] = java25.string();
  found = select_status_java(root, env_of(env), linux_host);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (JavaInfo{fs::canonical(java25 / "bin/java").string(), "25.0.1", "Minecraft Launcher"}));
  fs::remove_all(root);
  env.erase("HOME");
  found = select_status_java(root, env_of(env), linux_host);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (JavaInfo{fs::canonical(java25 / "bin/java").string(), "25.0.1", "JAVA_HOME"}));
}

}  // namespace
}  // namespace vesk::runtime
