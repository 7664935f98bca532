#include "install/install_progress.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vesk::install {
namespace {

// The six fields in their order, "|"-separated ("-" for no remaining bytes).
std::string fields_of(const InstallProgressState& state) {
  const auto snapshot = state.snapshot();
  if (!snapshot) {
    return "<poisoned>";
  }
  const auto& p = *snapshot;
  return p.phase + "|" + std::to_string(p.current) + "|" + std::to_string(p.total) + "|" +
         std::to_string(p.downloaded_bytes) + "|" + p.file_name + "|" +
         (p.remaining_bytes ? std::to_string(*p.remaining_bytes) : std::string("-"));
}

TEST(InstallProgress, InitialRecordIsEmpty) {
  InstallProgressState state;
  EXPECT_EQ(fields_of(state), "|0|0|0||-");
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
  EXPECT_EQ(fields_of(state), "Minecraft · assets|0|7|15||-");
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

TEST(InstallProgress, CurrentMayPassTotalAndTextIsKeptAsItIs) {
  InstallProgressState state;
  state.set_phase("Ověření herního balíčku", 1);
  state.tick();
  state.tick();
  state.set_file_name("a\"b\\c\n");
  EXPECT_EQ(fields_of(state), "Ověření herního balíčku|2|1|0|a\"b\\c\n|-");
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
  EXPECT_EQ(fields_of(state), "<poisoned>");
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
