// The application shell on the fixture interface, for the window tests. It answers a few
// test commands itself and passes every other call on to the real command dispatcher.
//   --fail-context   the context builder throws (the process must exit 101, no window)
//   --automation     lets WebKitWebDriver drive it

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <stdexcept>
#include <thread>

#include "fixture_interface.hpp"
#include "shell/app_run.hpp"
#include "shell/dispatcher.hpp"

namespace {

bool test_command(vesk::webshell::Invocation& call) {
  using vesk::webshell::Bytes;
  if (call.command == "test_echo") {
    const auto* args = std::get_if<nlohmann::json>(&call.payload);
    call.reply.resolve_json(args ? args->dump() : "null");
    return true;
  }
  if (call.command == "test_fail") {
    call.reply.reject("Instalace selhala: žádné místo");
    return true;
  }
  if (call.command == "test_bytes") {
    const auto* bytes = std::get_if<Bytes>(&call.payload);
    Bytes answer = bytes ? Bytes(bytes->rbegin(), bytes->rend()) : Bytes{};
    answer.push_back(0);
    call.reply.resolve_bytes(std::move(answer));
    return true;
  }
  if (call.command == "test_later") {
    std::thread([reply = std::move(call.reply)]() mutable {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      reply.resolve(nlohmann::ordered_json{{"thread", "worker"}});
    }).detach();
    return true;
  }
  if (call.command == "test_drop") {
    vesk::webshell::Reply dropped = std::move(call.reply);
    return true;
  }
  if (call.command == "test_exit") {
    call.reply.resolve(nullptr);
    std::thread([request_exit = call.app.request_exit] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      request_exit(7);
    }).detach();
    return true;
  }
  return vesk::shell::dispatch_invoke(call);
}

}  // namespace

int main(int argc, char** argv) {
  // The tests learn the pid this way: WebKitWebDriver is the one that starts the program.
  if (const char* pid_file = std::getenv("VESK_FIXTURE_PID_FILE")) std::ofstream(pid_file) << ::getpid() << "\n";
  std::span<char* const> args(argv, static_cast<std::size_t>(argc));
  vesk::shell::RunParts parts;
  parts.assets = &vesk::testing::fixture_interface();
  parts.handler = test_command;
  parts.automation = vesk::webshell::AutomationSwitch::accepted;
  for (char* arg : args)
    if (std::strcmp(arg, "--fail-context") == 0)
      parts.build_context = [](const vesk::webshell::AssetTable&) -> vesk::webshell::AppContext {
        throw std::runtime_error("the fixture context refuses to build");
      };
  vesk::shell::run_with(args, std::move(parts));
}
