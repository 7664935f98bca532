#pragma once
// The Play button: one launch road chosen from the arguments and the Core API's answers
// (a community server's signed document, the managed Cindral pack, or the profile installed
// with the official launcher), its Core API gates, the instance preparation, the player's
// game credentials, the game start and the new game session. On success the session owns
// the busy flag and the runtime lock file until the game ends; on every failure both are
// given back (lock first, then the flag) and a started child is killed.
//
// run_play_session blocks for the whole preparation, downloads included: run it on the
// blocking pool. Thread-safe (the busy flag admits one at a time).

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "install/managed_profile.hpp"
#include "install/pack_source.hpp"
#include "platform/environment.hpp"
#include "routines/http_client.hpp"
#include "runtime/game_session.hpp"
#include "runtime/installed_profile.hpp"
#include "runtime/launch_document.hpp"
#include "vesk/deployment.hpp"

namespace vesk::runtime {

inline constexpr std::string_view play_busy_text = "Instalace, kontrola nebo herní relace již probíhá";
inline constexpr std::string_view runtime_unavailable_text = "Poltaru runtime is unavailable";
inline constexpr std::string_view release_unverifiable_text = "Herní vydání nelze ověřit.";
inline constexpr std::string_view release_not_enabled_text = "Spuštění profilu POLTARU 26.3 není v Core API povolené.";
inline constexpr std::string_view pack_not_cindral_text = "The pack does not match Cindral.";
inline constexpr std::string_view game_session_running_text = "Herní relace již běží";

inline constexpr std::string_view game_release_path = "/api/v1/game/release";
inline constexpr std::string_view cindral_minecraft_version = "26.3";
inline constexpr std::string_view cindral_fabric_version = "0.20.1";

// The command's own client: no proxy, no redirects, 50 s per request, no User-Agent.
[[nodiscard]] routines::HttpClientOptions play_command_client_options();

// What the player asked for.
struct PlayRequest {
  std::string session;  // the sign-in token, checked by the Core API requests themselves
  bool installed_profile = false;
  bool managed_cindral = false;
  std::optional<std::string> server_slug;
};

// The build settings and this machine by default; tests pass their loopback Core API, fixture
// world, key, environment and session store.
struct PlayOptions {
  std::string core_api_origin{deployment::core_api_origin};
  std::string game_server_address{deployment::game_server_address};
  std::string launch_document_key{deployment::launch_document_key};
  install::NanoClock clock = install::system_nanos_since_epoch;  // launch document expiry
  install::ManagedProfileOptions installation{};                 // managed profile and server instances
  install::PackSourceOptions pack_source{};
  InstalledProfileSettings installed_profile{};
  platform::EnvLookup env = platform::process_env;  // variables the game keeps
  std::shared_ptr<GameSessionStore> store = process_session_store();
  routines::HttpClientOptions command_client = play_command_client_options();
};

// The release gate against GET /api/v1/game/release; `managed` also demands
// "managedCindral": true.
[[nodiscard]] std::expected<void, std::string> check_game_release(
    const routines::HttpClient& client, bool managed, std::string_view origin = deployment::core_api_origin);

// The blocking body of runtime_play.
[[nodiscard]] std::expected<GameSession, std::string> run_play_session(const std::filesystem::path& runtime_root,
                                                                       const PlayRequest& request,
                                                                       const PlayOptions& options = {});

}  // namespace vesk::runtime
