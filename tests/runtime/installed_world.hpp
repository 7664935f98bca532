#pragma once
// A player's machine with the maker's pack installed through the official launcher, below
// a temporary tree: the launcher's game folder "user/.minecraft" (the game platform's
// variable, HOME on Linux, names "user") holding the approved game and loader files
// (installed once per suite from the installer's fixture world and copied for each test),
// the launcher's Java 25 home whose Java executable is a script that runs this machine's
// Java, the "poltaru-26.3" profile with its world-map jar, and a runtime root.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "../install/fixture_universe.hpp"
#include "fake_env.hpp"
#include "install/minecraft_install.hpp"
#include "runtime/installed_profile.hpp"
#include "runtime/java_release.hpp"
#include "runtime/launcher_java.hpp"
#include "support/temp_tree.hpp"

namespace vesk::testing {

// The machine's own java, links resolved (none when PATH has none).
inline std::optional<std::filesystem::path> machine_java() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) {
    return std::nullopt;
  }
  std::string_view rest(path);
  while (true) {
    const auto end = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(std::string(rest.substr(0, end))) / "java";
    std::error_code error;
    if (candidate.is_absolute() && ::access(candidate.c_str(), X_OK) == 0) {
      auto resolved = std::filesystem::canonical(candidate, error);
      if (!error) {
        return resolved;
      }
    }
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    rest.remove_prefix(end + 1);
  }
}

// A 64-bit Java 25 home installed on this machine under /usr/lib/jvm, if any.
inline std::optional<std::filesystem::path> machine_java25_home() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/jvm", error)) {
    const auto release = runtime::read_release_file(entry.path() / "release");
    if (release && runtime::is_java25_x64_release(*release) &&
        ::access((entry.path() / "bin/java").c_str(), X_OK) == 0) {
      return entry.path();
    }
  }
  return std::nullopt;
}

inline constexpr std::string_view world_map_bytes = "world map jar of the approved pack";

// One machine below its own temporary tree, copied from the suite's installed files.
class InstalledMachine {
 public:
  InstalledMachine(const std::filesystem::path& installed_minecraft, install::GamePins pins) : pins_(std::move(pins)) {
    std::filesystem::create_directories(minecraft().parent_path());
    std::filesystem::copy(installed_minecraft, minecraft(), std::filesystem::copy_options::recursive);
    tree.write(runtime_home_rel() + "/release", "JAVA_VERSION=\"25.0.1\"\nOS_ARCH=\"x86_64\"\n");
    const auto java = machine_java();
    EXPECT_TRUE(java) << "no java on PATH";
    if (java) {
      write_java_script("exec '" + java->string() + "' \"$@\"\n");
    }
    tree.write(profile_rel() + "/" + std::string(runtime::world_map_jar_rel), world_map_bytes);
    std::filesystem::create_directories(root());
  }

  // Replaces the launcher Java's executable with a shell script of that body.
  void write_java_script(const std::string& body) const {
    const auto exe = tree.write(runtime_home_rel() + "/" + std::string(host().java_exe), "#!/bin/sh\n" + body);
    ::chmod(exe.c_str(), 0755);
  }

  static const platform::GamePlatform& host() { return platform::game_platform(); }
  std::filesystem::path minecraft() const { return tree.root() / "user/.minecraft"; }
  std::filesystem::path root() const { return tree.root() / "runtime"; }
  static std::string runtime_home_rel() { return "user/.minecraft/" + runtime::launcher_runtime_rel(host()); }
  static std::string profile_rel() { return "user/.minecraft/poltaru-26.3"; }
  std::filesystem::path java_exe() const { return tree.root() / runtime_home_rel() / host().java_exe; }

  EnvMap env() const { return {{std::string(host().launcher_game_dir.variable), (tree.root() / "user").string()}}; }

  runtime::InstalledProfileSettings settings() const {
    return runtime::InstalledProfileSettings{
        .env = env_of(env()),
        .world_map_jar_sha256 = install::testing::sha256_hex(world_map_bytes),
        .pins = pins_,
    };
  }

  TempTree tree;

 private:
  install::GamePins pins_;
};

// Installs the game files once per suite; each test gets a fresh machine.
class InstalledWorldTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto started = install::testing::FixtureUniverse::start();
    ASSERT_TRUE(started) << started.error();
    world_ = started->release();
    base_ = new TempTree();
    const auto installed = install::install_minecraft_fabric(world_->client(), base_->root() / ".minecraft", true,
                                                             world_->sources());
    ASSERT_TRUE(installed) << installed.error();
  }
  static void TearDownTestSuite() {
    delete base_;
    delete world_;
    base_ = nullptr;
    world_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(base_, nullptr) << "the installed world could not be prepared";
    machine_ = fresh_machine();
  }

  std::unique_ptr<InstalledMachine> fresh_machine() const {
    return std::make_unique<InstalledMachine>(base_->root() / ".minecraft", world_->sources().pins);
  }

  const InstalledMachine& machine() const { return *machine_; }
  std::filesystem::path root() const { return machine_->root(); }
  std::filesystem::path minecraft() const { return machine_->minecraft(); }
  runtime::InstalledProfileSettings settings() const { return machine_->settings(); }

  static inline install::testing::FixtureUniverse* world_ = nullptr;
  static inline TempTree* base_ = nullptr;
  std::unique_ptr<InstalledMachine> machine_;
};

}  // namespace vesk::testing
