// Stands in for the Java executable: records how it was started (arguments, environment, working
// folder, everything that arrived on standard input) into "fake-java-record.json" in its
// working folder, then behaves as files there ask:
//   fake-java-stdout / fake-java-stderr  copied to standard output / error
//   fake-java-exit                       exit code (decimal), default 0
//   fake-java-wait                       stay until killed (after the record is written)
// Standard input is read to its end before anything else, so the channel is whole.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string hex(const std::string& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

void copy_to(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n <= 0) break;
    input.append(buffer, static_cast<std::size_t>(n));
  }
  nlohmann::json record;
  record["argv"] = nlohmann::json::array();
  for (int i = 0; i < argc; ++i) record["argv"].push_back(argv[i]);
  record["env"] = nlohmann::json::array();
  for (char** entry = environ; *entry != nullptr; ++entry) record["env"].push_back(hex(*entry));
  record["cwd"] = std::filesystem::current_path().string();
  record["stdin"] = hex(input);
  std::ofstream(".fake-java-record.tmp", std::ios::binary) << record.dump();
  std::filesystem::rename(".fake-java-record.tmp", "fake-java-record.json");

  copy_to(1, read_file("fake-java-stdout"));
  copy_to(2, read_file("fake-java-stderr"));
  if (std::filesystem::exists("fake-java-wait"))
    for (;;) ::pause();
  const std::string code = read_file("fake-java-exit");
  return code.empty() ? 0 : std::atoi(code.c_str());
}
