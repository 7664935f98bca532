#pragma once
// The two Java classes the launcher carries as data and writes out unchanged: the test
// session's heartbeat program (class-file version 52.0) and the game's bootstrap that reads
// its arguments from standard input (65.0). Sources in runtime/java/. Constant data;
// thread-safe.

#include <cstdint>
#include <span>

namespace vesk::runtime {

[[nodiscard]] std::span<const std::uint8_t> session_probe_class_bytes();
[[nodiscard]] std::span<const std::uint8_t> game_bootstrap_class_bytes();

}  // namespace vesk::runtime
