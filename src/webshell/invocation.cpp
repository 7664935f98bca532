#include "webshell/invocation.hpp"

#include <atomic>
#include <utility>

namespace vesk::webshell {

struct ReplyState {
  Reply::Sink sink;
  std::atomic<bool> answered{false};
};

Reply::Reply(Sink sink) : state_(std::make_shared<ReplyState>()) { state_->sink = std::move(sink); }

Reply::Reply(Reply&&) noexcept = default;
Reply& Reply::operator=(Reply&& other) noexcept {
  if (this != &other) {
    if (state_ && !answered()) reject("The call was dropped without an answer");
    state_ = std::move(other.state_);
  }
  return *this;
}

Reply::~Reply() {
  if (state_ && !answered()) reject("The call was dropped without an answer");
}

bool Reply::answered() const { return !state_ || state_->answered.load(); }

void Reply::send(Answer answer) {
  if (!state_ || state_->answered.exchange(true)) return;
  if (state_->sink) state_->sink(std::move(answer));
}

void Reply::resolve_json(std::string json_text) { send(Answer{Answer::Kind::json, std::move(json_text), {}}); }

void Reply::resolve(const nlohmann::ordered_json& value) {
  std::string text;
  try {
    // Replace invalid UTF-8 rather than throwing; texts are decoded lossily upstream too.
    text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  } catch (const std::exception& error) {
    reject(error.what());
    return;
  }
  resolve_json(std::move(text));
}

void Reply::resolve_bytes(Bytes bytes) { send(Answer{Answer::Kind::bytes, {}, std::move(bytes)}); }

void Reply::reject(std::string text) { send(Answer{Answer::Kind::rejection, std::move(text), {}}); }

}  // namespace vesk::webshell
