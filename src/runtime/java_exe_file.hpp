#pragma once
// Whether a file can serve as a Java executable on the record's system.

#include <filesystem>

#include "platform/game_platform.hpp"

namespace vesk::runtime {

// A regular file (a link is followed) and, where files carry execute permission bits, one with at
// least one of them set: a `bin/java` that cannot be started is no usable Java.
[[nodiscard]] bool is_runnable_java_file(const std::filesystem::path& exe, const platform::GamePlatform& game_platform);

}  // namespace vesk::runtime
