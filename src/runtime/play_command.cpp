#include "runtime/play_command.hpp"

#include <cstdint>
#include <utility>
#include <variant>

#include "common/json_reader.hpp"
#include "install/mods_transaction.hpp"
#include "install/options_patch.hpp"
#include "install/worldweaver_patch.hpp"
#include "routines/core_api_url.hpp"
#include "routines/runtime_busy.hpp"
#include "routines/runtime_lock.hpp"
#include "runtime/game_launch.hpp"
#include "runtime/game_process.hpp"
#include "runtime/game_server_status.hpp"
#include "runtime/game_session_request.hpp"
#include "runtime/server_instance.hpp"
#include "runtime/session_monitor.hpp"
#include "runtime/settings.hpp"

namespace vesk::runtime {
namespace {

// The release document is small; the cap of every other metadata document keeps a broken
// answer from filling memory.
constexpr std::size_t release_document_limit = routines::json_metadata_limit;

// The busy flag and the lock file of one play until the game session takes them over. On
// every other way out the lock file is closed first, then the flag cleared.
class PlayHold {
 public:
  explicit PlayHold(routines::RuntimeLock lock) : lock_(std::move(lock)) {}
  PlayHold(const PlayHold&) = delete;
  PlayHold& operator=(const PlayHold&) = delete;
  ~PlayHold() {
    if (!owned_) return;
    lock_.reset();
    routines::release_runtime_busy();
  }

  // The lock file for the session, which also owns the flag from now on.
  [[nodiscard]] routines::RuntimeLock hand_over() {
    owned_ = false;
    routines::RuntimeLock lock = std::move(*lock_);
    lock_.reset();
    return lock;
  }

 private:
  std::optional<routines::RuntimeLock> lock_;
  bool owned_ = true;
};

std::unexpected<std::string> leave(std::string_view text) { return std::unexpected(std::string(text)); }

bool is_json_true(const nlohmann::json& document, const nlohmann::json::json_pointer& pointer) {
  if (!document.contains(pointer)) return false;
  const auto& value = document.at(pointer);
  return value.is_boolean() && value.get<bool>();
}

bool is_json_string(const nlohmann::json& document, const nlohmann::json::json_pointer& pointer,
                    std::string_view expected) {
  if (!document.contains(pointer)) return false;
  const auto& value = document.at(pointer);
  return value.is_string() && value.get_ref<const std::string&>() == expected;
}

// The launch plan and the server address a road prepared.
struct PreparedRoad {
  install::LaunchPlan plan;
  std::optional<std::string> address;  // none: ask the game-server status for it
};

// The credentials are only a gate here; the ones used are asked for again just before the start.
std::expected<void, std::string> game_session_gate(const routines::HttpClient& client, const PlayRequest& request,
                                                   const PlayOptions& options) {
  auto credentials = request_game_session(client, request.session, options.core_api_origin);
  if (!credentials) return std::unexpected(std::move(credentials.error()));
  return {};
}

std::expected<PreparedRoad, std::string> signed_server_road(const std::filesystem::path& root,
                                                            const routines::HttpClient& client,
                                                            const PlayRequest& request, const PlayOptions& options,
                                                            ServerManifest manifest) {
  if (auto gate = game_session_gate(client, request, options); !gate) return std::unexpected(std::move(gate.error()));
  auto instance = prepare_server_instance(root, std::move(manifest), options.installation);
  if (!instance) return std::unexpected(std::move(instance.error()));
  return PreparedRoad{std::move(instance->plan), std::move(instance->address)};
}

std::expected<PreparedRoad, std::string> managed_pack_road(const std::filesystem::path& root,
                                                           const routines::HttpClient& client,
                                                           const PlayRequest& request, const PlayOptions& options,
                                                           std::optional<std::string> address) {
  auto server = check_game_server(client, cindral_minecraft_version, options.game_server_address,
                                  options.core_api_origin);
  if (!server) return std::unexpected(std::move(server.error()));
  if (auto gate = game_session_gate(client, request, options); !gate) return std::unexpected(std::move(gate.error()));
  auto pack = install::current_cindral_pack(options.pack_source);
  if (!pack) return std::unexpected(std::move(pack.error()));
  if (pack->minecraft_version != cindral_minecraft_version) return leave(pack_not_cindral_text);
  auto plan = install::install_managed_profile(root, *pack, load_ram_setting(root), options.installation);
  if (!plan) return std::unexpected(std::move(plan.error()));
  if (auto patched = install::patch_options_txt(plan->game_dir); !patched)
    return std::unexpected(std::move(patched.error()));
  if (auto patched = install::patch_worldweaver_config(plan->game_dir); !patched)
    return std::unexpected(std::move(patched.error()));
  return PreparedRoad{std::move(*plan), std::move(address)};
}

std::expected<PreparedRoad, std::string> installed_profile_road(const std::filesystem::path& root,
                                                                const PlayOptions& options,
                                                                std::optional<std::string> address) {
  auto profile = find_installed_profile(options.installed_profile);
  if (!profile) return std::unexpected(std::move(profile.error()));
  auto plan = plan_installed_profile(root, std::move(*profile), options.installed_profile);
  if (!plan) return std::unexpected(std::move(plan.error()));
  return PreparedRoad{std::move(*plan), std::move(address)};
}

// Only this platform's answer: there is no test profile to launch here.
std::unexpected<std::string> unsupported_test_road(const std::filesystem::path& root, const PlayOptions& options) {
  if (auto settled = install::finish_mods_transaction(root, options.installation.mods.clock); !settled)
    return std::unexpected(std::move(settled.error()));
  auto unsupported = test_profile_unsupported();
  return std::unexpected(unsupported ? std::string(unsupported_profile_text) : std::move(unsupported.error()));
}

// Steps after the launch target is known, up to a prepared road.
std::expected<PreparedRoad, std::string> prepare_road(const std::filesystem::path& root,
                                                      const routines::HttpClient& client, const PlayRequest& request,
                                                      const PlayOptions& options, std::optional<LaunchTarget> target) {
  if (target) {
    if (auto* signed_target = std::get_if<SignedServerTarget>(&*target))
      return signed_server_road(root, client, request, options, std::move(signed_target->manifest));
  }
  if (!request.installed_profile && !request.managed_cindral) {
    if (target) return leave(runtime_unavailable_text);
    return unsupported_test_road(root, options);
  }
  if (auto release = check_game_release(client, request.managed_cindral, options.core_api_origin); !release)
    return std::unexpected(std::move(release.error()));
  std::optional<std::string> address;
  if (target) address = std::get<OfficialServerTarget>(*target).address;
  if (request.managed_cindral) return managed_pack_road(root, client, request, options, std::move(address));
  return installed_profile_road(root, options, std::move(address));
}

}  // namespace

routines::HttpClientOptions play_command_client_options() {
  routines::HttpClientOptions options;
  options.total_timeout = std::chrono::milliseconds(50'000);
  options.redirects = routines::RedirectPolicy::none;
  options.use_proxy = false;
  options.user_agent = std::nullopt;
  return options;
}

std::expected<void, std::string> check_game_release(const routines::HttpClient& client, bool managed,
                                                    std::string_view origin) {
  auto url = routines::core_api_url(game_release_path, origin);
  if (!url) return std::unexpected(std::move(url.error()));
  const routines::HeadHandler refuse_error_status =
      [](const routines::HttpResponseHead& head) -> std::expected<void, std::string> {
    if (head.status >= 400 && head.status <= 599) return leave(release_unverifiable_text);
    return {};
  };
  std::string body;
  if (!client.send(routines::HttpRequest{.url = std::move(*url)}, refuse_error_status,
                   routines::limited_sink(body, release_document_limit, std::string(release_unverifiable_text))))
    return leave(release_unverifiable_text);
  const auto document = json::read_json(body);
  if (!document) return leave(release_unverifiable_text);
  using Pointer = nlohmann::json::json_pointer;
  // In this order; the first rule that fails refuses the launch.
  if (managed && !is_json_true(*document, Pointer("/managedCindral"))) return leave(release_not_enabled_text);
  if (!is_json_true(*document, Pointer("/launchEnabled")) ||
      !is_json_string(*document, Pointer("/installedProfile/minecraftVersion"), cindral_minecraft_version) ||
      !is_json_string(*document, Pointer("/installedProfile/fabricVersion"), cindral_fabric_version))
    return leave(release_not_enabled_text);
  return {};
}

std::expected<GameSession, std::string> run_play_session(const std::filesystem::path& runtime_root,
                                                         const PlayRequest& request, const PlayOptions& options) {
  if (!routines::try_take_runtime_busy()) return leave(play_busy_text);
  auto lock = routines::acquire_runtime_lock(runtime_root);
  if (!lock) {
    routines::release_runtime_busy();
    return std::unexpected(std::move(lock.error()));
  }
  // Declared before the session access, so a failure gives back the session lock first,
  // then the lock file, then the flag.
  PlayHold hold(std::move(*lock));

  auto client = routines::HttpClient::create(options.command_client);
  if (!client) return std::unexpected(std::move(client.error()));

  std::optional<LaunchTarget> target;
  if (request.server_slug) {
    auto fetched = fetch_launch_document(
        *client, request.session, *request.server_slug,
        LaunchDocumentOptions{options.core_api_origin, options.launch_document_key, options.clock});
    if (!fetched) return std::unexpected(std::move(fetched.error()));
    target = std::move(*fetched);
  }

  auto road = prepare_road(runtime_root, *client, request, options, std::move(target));
  if (!road) return std::unexpected(std::move(road.error()));
  if (!road->address) {
    auto address = check_game_server(*client, road->plan.minecraft_version, options.game_server_address,
                                     options.core_api_origin);
    if (!address) return std::unexpected(std::move(address.error()));
    road->address = std::move(*address);
  }

  auto credentials = request_game_session(*client, request.session, options.core_api_origin);
  if (!credentials) return std::unexpected(std::move(credentials.error()));
  auto launch = prepare_game_launch(runtime_root, road->plan, *credentials, *road->address);
  if (!launch) return std::unexpected(std::move(launch.error()));

  auto session = options.store->lock();
  if (!session) return std::unexpected(std::move(session.error()));
  refresh_game_session(*session);
  if (session->record().child) return leave(game_session_running_text);
  auto child = start_game_process(*launch, credentials->access_token, options.env);
  if (!child) return std::unexpected(std::move(child.error()));
  begin_game_session(*session, std::move(*child), launch->log_file_path, road->plan.ram_mb, true);
  store_session_lock(*session, hold.hand_over());
  // A monitor that cannot start has already asked the session to stop; the flag and the lock
  // file stay with the session.
  if (auto monitored = spawn_session_monitor(*session); !monitored)
    return std::unexpected(std::move(monitored.error()));
  return snapshot_game_session(*session);
}

}  // namespace vesk::runtime
