#pragma once
// The "release" file of a Java home: lines of KEY="value". Only the version and the
// architecture lines are read. Pure functions apart from reading the file; thread-safe.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::runtime {

// Lines split at "\n"; a "\r" directly before it belongs to the separator. The last line
// needs no line feed.
[[nodiscard]] std::vector<std::string_view> release_lines(std::string_view text);

// The file's text, or none when it cannot be read or is not valid UTF-8.
[[nodiscard]] std::optional<std::string> read_release_file(const std::filesystem::path& file);

// A 64-bit Java 25: a line JAVA_VERSION="25" or one starting JAVA_VERSION="25., and a
// line OS_ARCH="amd64" or OS_ARCH="x86_64", in any order.
[[nodiscard]] bool is_java25_x64_release(std::string_view text);

// The first JAVA_VERSION= line's value with its surrounding double quotes stripped
// (inner ones stay); none when there is no such line.
[[nodiscard]] std::optional<std::string> release_version_value(std::string_view text);

}  // namespace vesk::runtime
