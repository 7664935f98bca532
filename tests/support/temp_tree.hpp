#pragma once
// A private temporary folder for one test, removed with everything in it, and small
// file helpers for what tests put there. Not shared between threads.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace vesk::testing {

class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      root_ = pattern;
    }
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::filesystem::path& root() const { return root_; }

  // Writes a file below the root, creating its folders.
  std::filesystem::path write(std::string_view rel, std::string_view bytes) const {
    return write_at(root_ / std::filesystem::path(std::string(rel)), bytes);
  }

  // Writes (replacing) a file at any path, creating its folders.
  static std::filesystem::path write_at(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  static std::string read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

  // Names in a folder that start with a prefix (left-behind temporary files).
  std::size_t count_with_prefix(const std::filesystem::path& folder, std::string_view prefix) const {
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
      if (entry.path().filename().string().starts_with(prefix)) {
        ++count;
      }
    }
    return count;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace vesk::testing
