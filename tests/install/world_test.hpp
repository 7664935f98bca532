#pragma once
// A test case with a freshly started fixture world and a private folder of its own;
// the installer suites derive from it. One test thread at a time.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "fixture_universe.hpp"
#include "support/temp_tree.hpp"

namespace vesk::install::testing {

class WorldTest : public ::testing::Test {
 protected:
  explicit WorldTest(UniverseScale scale = {}) : scale_(std::move(scale)) {}

  void SetUp() override {
    auto started = FixtureUniverse::start(scale_);
    ASSERT_TRUE(started) << started.error();
    world_ = std::move(*started);
  }

  FixtureUniverse& world() { return *world_; }

  std::unique_ptr<FixtureUniverse> world_;
  vesk::testing::TempTree tree_;

 private:
  UniverseScale scale_;
};

}  // namespace vesk::install::testing
