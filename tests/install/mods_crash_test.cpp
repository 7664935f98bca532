// The mods transaction killed at every one of its file-system changes: a helper process
// runs the update and _exits at step N; the next run settles what it left. Whatever the
// step, the mods folder afterwards is the complete old pack or the complete new one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "install/metadata_files.hpp"
#include "install/mods_transaction.hpp"
#include "pack_fixture.hpp"
#include "support/temp_tree.hpp"

namespace vesk::install {
namespace {

namespace fs = std::filesystem;
using testing::ArtifactServer;
using testing::expected_mods;
using testing::folder_snapshot;
using testing::test_pack;

constexpr int crash_exit_code = 86;

struct HelperRun {
  int exit_code = -1;
  std::string out;
};

HelperRun run_helper(const std::vector<std::string>& args) {
  std::vector<std::string> argv_text{VESK_MODS_CRASH_HELPER};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  HelperRun run;
  char buffer[256];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

unsigned long steps_of(const HelperRun& run) {
  const auto at = run.out.find("steps ");
  return at == std::string::npos ? 0 : std::stoul(run.out.substr(at + 6));
}

class ModsCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.running());
    old_pack_ = test_pack("1.0.0", {file("1.0.0", "a.jar", "alpha"), file("1.0.0", "b.jar", "beta")});
    new_pack_ = test_pack(
        "1.0.1", {file("1.0.1", "b.jar", "beta"), file("1.0.1", "c.jar", "gamma"), file("1.0.1", "d.jar", "delta")});
    template_ = tree_.root() / "template";
    fs::create_directories(template_ / "game");
    ModsTransactionOptions options;
    options.core_api_origin = server_.origin();
    ASSERT_TRUE(install_managed_pack(template_, old_pack_, std::nullopt, false, options));
    // d.jar waits in the cache, c.jar must be downloaded, b.jar is copied from the live folder.
    const auto& d = new_pack_.files[2];
    vesk::testing::TempTree::write_at(template_ / ("mod-downloads/" + *d.sha256 + "/d.jar"), "delta");
    manifest_file_ = tree_.root() / "new.json";
    ASSERT_TRUE(write_file_atomic(tree_.root(), "new.json", write_mod_manifest(new_pack_)));
    old_mods_ = expected_mods(old_pack_, bytes_);
    new_mods_ = expected_mods(new_pack_, bytes_);
  }

  ModEntry file(std::string_view version, std::string_view name, const std::string& bytes) {
    bytes_[std::string(name)] = bytes;
    return server_.add(version, name, bytes);
  }

  fs::path fresh_root(const std::string& name) {
    const auto root = tree_.root() / name;
    fs::remove_all(root);
    fs::copy(template_, root, fs::copy_options::recursive);
    return root;
  }

  HelperRun install_in_helper(const fs::path& root, unsigned long crash_at) {
    return run_helper({"install", root.string(), manifest_file_.string(), server_.origin(), std::to_string(crash_at)});
  }

  static HelperRun finish_in_helper(const fs::path& root, unsigned long crash_at) {
    return run_helper({"finish", root.string(), std::to_string(crash_at)});
  }

  // After settling: no transaction, and the mods folder is one whole pack; a replaced old
  // folder lies complete in the backups. Answers whether the new pack is live.
  bool expect_one_whole_pack(const fs::path& root, const std::string& label) {
    EXPECT_FALSE(fs::exists(root / "game/.poltaru-modpack-transaction")) << label;
    const auto mods = folder_snapshot(root / "game/mods");
    const bool is_new = mods == new_mods_;
    EXPECT_TRUE(is_new || mods == old_mods_) << label << ": the mods folder is a mix";
    std::vector<std::map<std::string, std::string>> backups;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root / "modpack-backups", error)) {
      backups.push_back(folder_snapshot(entry.path()));
    }
    if (is_new) {
      EXPECT_EQ(backups, std::vector{old_mods_}) << label << ": the old folder is kept whole";
    } else {
      EXPECT_TRUE(backups.empty()) << label;
    }
    return is_new;
  }

  vesk::testing::TempTree tree_;
  ArtifactServer server_;
  std::map<std::string, std::string> bytes_;
  ModManifest old_pack_;
  ModManifest new_pack_;
  fs::path template_;
  fs::path manifest_file_;
  std::map<std::string, std::string> old_mods_;
  std::map<std::string, std::string> new_mods_;
};

// Download temporaries (".{name}-{pid}.tmp") anywhere in the mods cache.
std::vector<std::string> download_temporaries(const fs::path& cache) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(cache, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const auto name = it->path().filename().string();
    if (name.starts_with(".") && name.ends_with(".tmp")) found.push_back(it->path().string());
  }
  return found;
}

TEST_F(ModsCrashTest, AKillMidDownloadLeavesNoTemporaryAfterTheNextGoodRun) {
  const auto whole = install_in_helper(fresh_root("whole"), 0);
  ASSERT_EQ(whole.exit_code, 0) << whole.out;
  // The first step at which a killed run leaves a partial download behind.
  fs::path root;
  for (unsigned long step = 1; step <= steps_of(whole) && root.empty(); ++step) {
    const auto candidate = fresh_root("killed-" + std::to_string(step));
    ASSERT_EQ(install_in_helper(candidate, step).exit_code, crash_exit_code) << step;
    if (!download_temporaries(candidate / "mod-downloads").empty()) root = candidate;
  }
  ASSERT_FALSE(root.empty()) << "no step left a partial download";
  const auto good = install_in_helper(root, 0);
  ASSERT_EQ(good.exit_code, 0) << good.out;
  EXPECT_EQ(download_temporaries(root / "mod-downloads"), std::vector<std::string>{});
  EXPECT_EQ(folder_snapshot(root / "game/mods"), new_mods_);
}

TEST_F(ModsCrashTest, ACrashAtAnyStepIsRecoveredToTheOldOrTheNewPack) {
  const auto whole = install_in_helper(fresh_root("whole"), 0);
  ASSERT_EQ(whole.exit_code, 0) << whole.out;
  const auto steps = steps_of(whole);
  ASSERT_GT(steps, 10u);
  expect_one_whole_pack(tree_.root() / "whole", "uninterrupted run");

  std::size_t old_outcomes = 0;
  std::size_t new_outcomes = 0;
  for (unsigned long step = 1; step <= steps; ++step) {
    const auto label = "crash at step " + std::to_string(step);
    const auto root = fresh_root("crash");
    const auto crashed = install_in_helper(root, step);
    ASSERT_EQ(crashed.exit_code, crash_exit_code) << label << "\n" << crashed.out;

    const auto settled = finish_in_helper(root, 0);
    ASSERT_EQ(settled.exit_code, 0) << label;
    (expect_one_whole_pack(root, label) ? new_outcomes : old_outcomes) += 1;

    // The next installation completes the update.
    ModsTransactionOptions options;
    options.core_api_origin = server_.origin();
    ASSERT_TRUE(install_managed_pack(root, new_pack_, std::nullopt, false, options)) << label;
    EXPECT_EQ(folder_snapshot(root / "game/mods"), new_mods_) << label;
  }
  EXPECT_GT(old_outcomes, 0u);
  EXPECT_GT(new_outcomes, 0u);
}

TEST_F(ModsCrashTest, ACrashWhileSettlingIsSettledByTheRunAfterIt) {
  const auto steps = steps_of(install_in_helper(fresh_root("count"), 0));
  ASSERT_GT(steps, 0u);
  std::size_t settlements_interrupted = 0;
  for (unsigned long step = 1; step <= steps; ++step) {
    const auto probe_root = fresh_root("probe");
    ASSERT_EQ(install_in_helper(probe_root, step).exit_code, crash_exit_code);
    if (!fs::exists(probe_root / "game/.poltaru-modpack-transaction")) continue;
    const auto settle_steps = steps_of(finish_in_helper(probe_root, 0));
    for (unsigned long settle_step = 1; settle_step <= settle_steps; ++settle_step) {
      const auto label = "crash at step " + std::to_string(step) + ", settlement crash at step " +
                         std::to_string(settle_step);
      const auto root = fresh_root("crash");
      ASSERT_EQ(install_in_helper(root, step).exit_code, crash_exit_code) << label;
      ASSERT_EQ(finish_in_helper(root, settle_step).exit_code, crash_exit_code) << label;
      ASSERT_EQ(finish_in_helper(root, 0).exit_code, 0) << label;
      expect_one_whole_pack(root, label);
      ++settlements_interrupted;
    }
  }
  EXPECT_GT(settlements_interrupted, 0u);
}

}  // namespace
}  // namespace vesk::install
