#pragma once
// A command call whose answers are recorded, for the dispatcher and session tests. The record is
// thread-safe: answers may arrive on pool threads.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "webshell/invocation.hpp"

namespace vesk::shell::testing {

struct AnswerLog {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<webshell::Answer> answers;

  // Waits for the first answer; false on time-out.
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, limit, [&] { return !answers.empty(); });
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return answers.size();
  }
  webshell::Answer first() {
    std::lock_guard lock(mutex);
    return answers.empty() ? webshell::Answer{} : answers.front();
  }
  // The answer as one line: "ok <json>" or "err <text>".
  std::string summary() {
    const auto answer = first();
    if (answer.kind == webshell::Answer::Kind::json) return "ok " + answer.text;
    if (answer.kind == webshell::Answer::Kind::rejection) return "err " + answer.text;
    return "bytes";
  }
};

inline webshell::Invocation make_call(std::string command, std::variant<nlohmann::json, webshell::Bytes> payload,
                                      const std::shared_ptr<AnswerLog>& log) {
  webshell::AppHandle app;
  app.identifier = "net.example.test";
  app.app_data_dir = std::filesystem::path("/nonexistent/app-data");
  return webshell::Invocation{std::move(command), std::move(payload), std::move(app),
                              webshell::Reply([log](webshell::Answer answer) {
                                std::lock_guard lock(log->mutex);
                                log->answers.push_back(std::move(answer));
                                log->arrived.notify_all();
                              })};
}

}  // namespace vesk::shell::testing
