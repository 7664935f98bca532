#include "runtime/settings.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <limits>
#include <optional>
#include <system_error>

#include "common/json_reader.hpp"
#include "install/file_handle.hpp"
#include "install/metadata_files.hpp"
#include "routines/error_text.hpp"

namespace vesk::runtime {
namespace {

constexpr std::size_t settings_max_depth = 128;

// A JSON integer without sign or fraction that fits 32 bits.
std::optional<std::uint32_t> ram_value(const nlohmann::json& value) {
  if (!value.is_number_unsigned()) {
    return std::nullopt;
  }
  const auto number = value.get<std::uint64_t>();
  if (number > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(number);
}

// The record as an object with exactly one "ramMb" (other members ignored) or as an
// array holding exactly its one value. The reader already refuses repeated keys.
std::optional<std::uint32_t> parse_settings(std::string_view text) {
  const auto document = json::read_json(text, settings_max_depth);
  if (!document) {
    return std::nullopt;
  }
  if (document->is_object()) {
    const auto member = document->find("ramMb");
    if (member == document->end()) {
      return std::nullopt;
    }
    return ram_value(*member);
  }
  if (document->is_array() && document->size() == 1) {
    return ram_value(document->front());
  }
  return std::nullopt;
}

std::uint64_t current_thread_number() {
  static std::atomic<std::uint64_t> next{1};
  thread_local const std::uint64_t number = next.fetch_add(1);
  return number;
}

}  // namespace

bool is_usable_ram_mb(std::uint64_t ram_mb) { return ram_mb >= 1024 && ram_mb <= 32768 && ram_mb % 512 == 0; }

bool is_trial_ram_mb(std::uint32_t ram_mb) { return ram_mb >= 1024 && ram_mb <= 8192 && ram_mb % 512 == 0; }

std::uint32_t load_ram_setting(const std::filesystem::path& root) {
  const auto bytes = install::read_whole_file(root / "settings.json", max_settings_file_bytes);
  if (!bytes) {
    return default_ram_mb;
  }
  const auto ram = parse_settings(*bytes);
  if (!ram || !is_usable_ram_mb(*ram)) {
    return default_ram_mb;
  }
  return *ram;
}

std::string settings_file_text(const Settings& settings) {
  return "{\n  \"ramMb\": " + std::to_string(settings.ram_mb) + "\n}";
}

std::string settings_temp_name() {
  return "settings-" + std::to_string(::getpid()) + "-ThreadId(" + std::to_string(current_thread_number()) + ").tmp";
}

std::expected<void, std::string> write_settings_file(const std::filesystem::path& root, const Settings& settings) {
  std::error_code error;
  std::filesystem::create_directories(root, error);
  if (error) {
    return std::unexpected(routines::io_error_text(error));
  }
  const std::string text = settings_file_text(settings);
  const auto temp = root / settings_temp_name();
  {
    install::FileHandle file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.valid()) {
      return std::unexpected(install::last_io_error_text());
    }
    if (auto written = file.write_all(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        !written) {
      return written;
    }
    if (!file.reset()) {
      return std::unexpected(install::last_io_error_text());
    }
  }
  std::filesystem::rename(temp, root / "settings.json", error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return std::unexpected(routines::io_error_text(error));
  }
  return {};
}

}  // namespace vesk::runtime
