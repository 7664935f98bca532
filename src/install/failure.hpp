#pragma once
// The failure of an installation step: its one display text. Pure, thread-safe.

#include <expected>
#include <string>
#include <utility>

namespace vesk::install {

[[nodiscard]] inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

}  // namespace vesk::install
