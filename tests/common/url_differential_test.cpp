// Differential test of the URL parser against Node's built-in URL (WHATWG).
// Node reads tests/data/url_corpus.txt through url_oracle.mjs at test time;
// every input must agree on success versus failure, on href and on the parts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/url.hpp"
#include "common/utf8.hpp"

namespace {

using vesk::url::Url;

std::optional<std::string> find_node() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t colon = dirs.find(':', start);
    const std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/node";
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return std::nullopt;
}

// The corpus writes awkward code points as {U+XXXX}.
std::string expand(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "{U+") == 0) {
      const std::size_t close = text.find('}', i);
      if (close != std::string::npos && close - i >= 7 && close - i <= 9) {
        const auto cp = static_cast<std::uint32_t>(std::stoul(text.substr(i + 3, close - i - 3), nullptr, 16));
        vesk::append_utf8(out, cp);
        i = close;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

struct CorpusLine {
  int number = 0;
  std::string input;
  std::optional<std::string> base;
  std::optional<std::string> known_difference;  // a documented disagreement with Node
  std::string known_answer;                     // then our own: an href or "failure"
};

std::vector<CorpusLine> read_corpus(const std::string& path) {
  std::ifstream in(path);
  std::vector<CorpusLine> lines;
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    if (raw.empty() || raw == "#" || raw.starts_with("# ")) continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
      const std::size_t tab = raw.find('\t', start);
      fields.push_back(raw.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    CorpusLine line;
    line.number = number;
    line.input = expand(fields[0]);
    if (fields.size() > 1 && !fields[1].empty()) line.base = expand(fields[1]);
    if (fields.size() > 2) line.known_difference = fields[2];
    if (fields.size() > 3) line.known_answer = fields[3];
    lines.push_back(std::move(line));
  }
  return lines;
}

std::map<int, nlohmann::json> run_oracle(const std::string& node, const std::string& script,
                                         const std::string& corpus) {
  const std::string command = "'" + node + "' '" + script + "' '" + corpus + "'";
  std::map<int, nlohmann::json> records;
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "re"), pclose);
  if (!pipe) return records;
  std::string text;
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0) text.append(chunk, got);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const auto record = nlohmann::json::parse(text.substr(start, end - start));
    records[record.at("line").get<int>()] = record;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return records;
}

// Node's accessor texts for our parts.
nlohmann::json our_record(const Url& url) {
  const auto port = url.port();
  const auto query = url.query();
  const auto fragment = url.fragment();
  return {
      {"href", url.href()},
      {"protocol", std::string(url.scheme()) + ":"},
      {"username", std::string(url.username())},
      {"password", std::string(url.password().value_or(""))},
      {"hostname", std::string(url.host().value_or(""))},
      {"port", port ? std::to_string(*port) : ""},
      {"pathname", std::string(url.path())},
      {"search", query && !query->empty() ? "?" + std::string(*query) : ""},
      {"hash", fragment && !fragment->empty() ? "#" + std::string(*fragment) : ""},
      {"origin", url.origin_text()},
  };
}

TEST(UrlDifferential, AgreesWithNodeOnTheCorpus) {
  const auto node = find_node();
  if (!node) GTEST_SKIP() << "node is not installed";
  const std::string corpus_path = std::string(VESK_TEST_DATA_DIR) + "/url_corpus.txt";
  const std::string script = std::string(VESK_TEST_DATA_DIR) + "/../common/url_oracle.mjs";
  const auto corpus = read_corpus(corpus_path);
  ASSERT_GE(corpus.size(), 500U);
  const auto oracle = run_oracle(*node, script, corpus_path);
  ASSERT_EQ(oracle.size(), corpus.size()) << "node did not answer for every input";

  std::size_t compared = 0;
  for (const auto& line : corpus) {
    const std::string name = "line " + std::to_string(line.number) + " input \"" + line.input + "\"" +
                             (line.base ? " base \"" + *line.base + "\"" : "");
    const auto& expected = oracle.at(line.number);
    std::optional<Url> base;
    if (line.base) {
      auto parsed_base = Url::parse(*line.base);
      ASSERT_TRUE(parsed_base.has_value()) << name << ": base fails: " << parsed_base.error();
      base = std::move(*parsed_base);
    }
    const auto ours = Url::parse(line.input, base ? &*base : nullptr);
    if (line.known_difference) {
      // A documented disagreement: Node must still disagree (else the note is
      // stale) and we must give our own documented answer.
      const std::string node_answer = expected.at("ok").get<bool>() ? expected.at("href").get<std::string>()
                                                                    : "failure";
      EXPECT_NE(node_answer, line.known_answer) << name << ": Node now agrees; drop the note";
      EXPECT_EQ(ours ? ours->href() : "failure", line.known_answer) << name << ": " << *line.known_difference;
      continue;
    }
    ++compared;
    if (!expected.at("ok").get<bool>()) {
      EXPECT_FALSE(ours.has_value()) << name << ": Node fails, we give " << ours->href();
      continue;
    }
    if (!ours) {
      ADD_FAILURE() << name << ": Node gives " << expected.at("href") << ", we fail with \"" << ours.error() << "\"";
      continue;
    }
    const auto mine = our_record(*ours);
    for (const auto& [key, value] : mine.items()) {
      EXPECT_EQ(value, expected.at(key)) << name << ": " << key;
    }
    // Serialising and parsing again gives the same URL.
    const auto again = Url::parse(ours->href());
    ASSERT_TRUE(again.has_value()) << name << ": href does not parse again";
    EXPECT_EQ(again->href(), ours->href()) << name << ": href is not stable";
  }
  EXPECT_GE(compared, 500U);
}

}  // namespace
