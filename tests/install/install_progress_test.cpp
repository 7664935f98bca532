#include "install/install_progress.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vesk::install {
namespace {

std::string json_of(const InstallProgressState& state) {
  const auto snapshot = state.snapshot();
  return snapshot ? install_progress_json(*snapshot) : std::string("<poisoned>");
}

TEST(InstallProgress, InitialRecordSerialisesExactly) {
  InstallProgressState state;
  EXPECT_EQ(json_of(state),
            R"({"phase":"","current":0,"total":0,"downloadedBytes":0,"fileName":"","remainingBytes":null})");
}

TEST(InstallProgress, SetPhaseKeepsBytesAndClearsTheRest) {
  InstallProgressState state;
  state.set_phase("Java 25", 3);
  state.add_downloaded_bytes(10);
  state.add_downloaded_bytes(5);
  state.tick();
  state.set_file_name("bin/java");
  state.set_remaining_bytes(100);
  state.set_phase("Minecraft · assets", 7);
  EXPECT_EQ(
      json_of(state),
      R"({"phase":"Minecraft · assets","current":0,"total":7,"downloadedBytes":15,"fileName":"","remainingBytes":null})");
  state.reset_downloaded_bytes();
  EXPECT_EQ(state.snapshot()->downloaded_bytes, 0u);
}

TEST(InstallProgress, SubtractRemainingBytes) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> remaining;
    std::optional<std::uint64_t> size;
    std::optional<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"absent remaining stays absent", std::nullopt, 5, std::nullopt},
      {"absent size leaves it", 10, std::nullopt, 10},
      {"plain subtraction", 10, 4, 6},
      {"larger size stops at zero", 10, 11, 0},
  };
  for (const auto& c : cases) {
    InstallProgressState state;
    state.set_remaining_bytes(c.remaining);
    state.subtract_remaining_bytes(c.size);
    EXPECT_EQ(state.snapshot()->remaining_bytes, c.expected) << c.name;
  }
}

TEST(InstallProgress, CurrentMayPassTotalAndTextStaysUtf8) {
  InstallProgressState state;
  state.set_phase("Ověření herního balíčku", 1);
  state.tick();
  state.tick();
  state.set_file_name("a\"b\\c\n");
  EXPECT_EQ(json_of(state),
            "{\"phase\":\"Ověření herního balíčku\",\"current\":2,\"total\":1,\"downloadedBytes\":0,"
            "\"fileName\":\"a\\\"b\\\\c\\n\",\"remainingBytes\":null}");
}

TEST(InstallProgress, PoisonedStateFreezesEverySetter) {
  InstallProgressState state;
  state.set_phase("Java 25", 2);
  state.update([](InstallProgress&) { throw std::runtime_error("fault inside the lock"); });
  EXPECT_TRUE(state.poisoned());
  state.set_phase("other", 9);
  state.tick();
  state.add_downloaded_bytes(1);
  state.set_file_name("x");
  state.set_remaining_bytes(1);
  state.subtract_remaining_bytes(1);
  state.reset_downloaded_bytes();
  EXPECT_FALSE(state.snapshot().has_value());
  EXPECT_EQ(json_of(state), "<poisoned>");
}

TEST(InstallProgress, GlobalSettersReachTheProcessWideState) {
  set_install_phase("Java 25", 4);
  tick_install_progress();
  const auto snapshot = install_progress_state().snapshot();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->phase, "Java 25");
  EXPECT_EQ(snapshot->current, 1u);
  EXPECT_EQ(snapshot->total, 4u);
}

}  // namespace
}  // namespace vesk::install
