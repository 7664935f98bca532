#include "shell/vesk_update.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

#include "common/json_reader.hpp"
#include "common/minisign.hpp"
#include "common/os_error_text.hpp"
#include "platform/process.hpp"
#include "routines/runtime_busy.hpp"
#include "routines/runtime_root.hpp"
#include "vesk/updater.hpp"

namespace vesk::shell {

namespace {

constexpr std::size_t manifest_limit = std::size_t{1024} * 1024;
constexpr std::size_t update_file_limit = std::size_t{1} << 30;

std::mutex environment_mutex;
std::optional<UpdaterEnvironment> installed_environment;

// --- semantic versions ------------------------------------------------------------------

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated pre-release identifiers
};

bool is_numeric(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<std::uint64_t> number(std::string_view text) {
  if (!is_numeric(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<SemVer> parse_semver(std::string_view text) {
  if (text.starts_with('v')) text.remove_prefix(1);
  if (auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
  SemVer version;
  std::string_view core = text;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    core = text.substr(0, dash);
    std::string_view pre = text.substr(dash + 1);
    if (pre.empty()) return std::nullopt;
    while (true) {
      auto dot = pre.find('.');
      std::string_view part = pre.substr(0, dot);
      if (part.empty()) return std::nullopt;
      version.pre.emplace_back(part);
      if (dot == std::string_view::npos) break;
      pre.remove_prefix(dot + 1);
    }
  }
  std::uint64_t* fields[3] = {&version.major, &version.minor, &version.patch};
  for (int i = 0; i < 3; ++i) {
    auto dot = core.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto value = number(core.substr(0, dot));
    if (!value) return std::nullopt;
    *fields[i] = *value;
    core = dot == std::string_view::npos ? std::string_view{} : core.substr(dot + 1);
  }
  return version;
}

// Semantic-version precedence: <0, 0, >0.
int compare(const SemVer& a, const SemVer& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  if (a.pre.empty() || b.pre.empty()) return a.pre.empty() == b.pre.empty() ? 0 : (a.pre.empty() ? 1 : -1);
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    bool an = is_numeric(a.pre[i]), bn = is_numeric(b.pre[i]);
    if (an && bn) {
      if (a.pre[i].size() != b.pre[i].size()) return a.pre[i].size() < b.pre[i].size() ? -1 : 1;
      if (a.pre[i] != b.pre[i]) return a.pre[i] < b.pre[i] ? -1 : 1;
    } else if (an != bn) {
      return an ? -1 : 1;
    } else if (a.pre[i] != b.pre[i]) {
      return a.pre[i] < b.pre[i] ? -1 : 1;
    }
  }
  if (a.pre.size() == b.pre.size()) return 0;
  return a.pre.size() < b.pre.size() ? -1 : 1;
}

// --- HTTP -------------------------------------------------------------------------------

std::expected<routines::HttpClient, std::string> updater_client(const UpdaterEnvironment& environment,
                                                                bool whole_request_limit) {
  routines::HttpClientOptions options;
  options.connect_timeout = std::min(options.connect_timeout, environment.request_timeout);
  options.head_deadline = environment.request_timeout;
  options.idle_limit = environment.request_timeout;
  if (whole_request_limit) options.total_timeout = environment.request_timeout;
  options.redirects = routines::RedirectPolicy::allowlist;
  options.test_transport = environment.test_transport;
  return routines::HttpClient::create(std::move(options));
}

std::expected<url::Url, std::string> https_url(std::string_view text) {
  auto parsed = url::Url::parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  if (parsed->scheme() != "https") return std::unexpected("the update address must use HTTPS: " + std::string(text));
  return *parsed;
}

std::expected<std::optional<UpdateOffer>, std::string> offer_from_manifest(const nlohmann::json& manifest,
                                                                           std::string_view current_version) {
  if (!manifest.is_object() || !manifest.contains("version") || !manifest.at("version").is_string())
    return std::unexpected("the update manifest names no version");
  const std::string version = manifest.at("version").get<std::string>();
  auto offered = parse_semver(version);
  if (!offered) return std::unexpected("the update manifest's version is not a semantic version: " + version);
  auto current = parse_semver(current_version);
  if (!current) return std::unexpected("the application's version is not a semantic version");
  if (compare(*offered, *current) <= 0) return std::optional<UpdateOffer>{};

  const nlohmann::json* entry = &manifest;
  if (auto platforms = manifest.find("platforms"); platforms != manifest.end()) {
    if (!platforms->is_object()) return std::unexpected("the update manifest's platforms are not an object");
    auto found = platforms->find(std::string(update_platform_key()));
    if (found == platforms->end())
      return std::unexpected("the platform `" + std::string(update_platform_key()) +
                             "` was not found in the response `platforms` object");
    entry = &*found;
  }
  if (!entry->is_object() || !entry->contains("url") || !entry->at("url").is_string() ||
      !entry->contains("signature") || !entry->at("signature").is_string())
    return std::unexpected("the update manifest entry lacks its url or signature");
  return std::optional<UpdateOffer>(
      UpdateOffer{version, entry->at("url").get<std::string>(), entry->at("signature").get<std::string>()});
}

// --- the private folder and the installer -----------------------------------------------

// The private folders of downloads still in progress. The process ends with _Exit when its
// window closes, so a download cut short that way never reaches its own clean-up: the exit
// step removes these instead. Never destroyed (the exit step may run during static destruction).
struct UnfinishedDownloads {
  std::mutex mutex;
  std::set<std::filesystem::path> folders;
};

UnfinishedDownloads& unfinished_downloads() {
  static auto* downloads = new UnfinishedDownloads;
  return *downloads;
}

class PrivateFolder {
 public:
  static std::expected<PrivateFolder, std::string> create(const std::filesystem::path& root) {
    std::string pattern = (root / "vesk-update-XXXXXX").string();
    UnfinishedDownloads& unfinished = unfinished_downloads();
    std::lock_guard lock(unfinished.mutex);
    if (!::mkdtemp(pattern.data())) return std::unexpected("cannot create a private folder: " + os_error_text(errno));
    unfinished.folders.insert(pattern);
    return PrivateFolder(pattern);
  }
  PrivateFolder(PrivateFolder&& other) noexcept
      : path_(std::exchange(other.path_, {})), keep_(std::exchange(other.keep_, true)) {}
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  ~PrivateFolder() {
    if (path_.empty() || keep_) return;
    UnfinishedDownloads& unfinished = unfinished_downloads();
    std::lock_guard lock(unfinished.mutex);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    unfinished.folders.erase(path_);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // The installer runs from the folder: it stays, at exit too.
  void keep() {
    keep_ = true;
    UnfinishedDownloads& unfinished = unfinished_downloads();
    std::lock_guard lock(unfinished.mutex);
    unfinished.folders.erase(path_);
  }

 private:
  explicit PrivateFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
  bool keep_ = false;
};

std::string installer_file_name(std::string_view version) {
  std::string name = "PoltaruVesk-";
  for (char c : version) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') ? c : '_';
  return name + "-installer";
}

std::expected<void, std::string> start_detached(const std::filesystem::path& installer) {
  platform::ProcessSpec process_spec;
  process_spec.program = installer;
  process_spec.env = platform::kept_environment();
  process_spec.working_dir = installer.parent_path();
  auto process = platform::start_process(process_spec);
  if (!process) return std::unexpected(process.error());
  (*process)->detach();
  return {};
}

std::expected<std::filesystem::path, std::string> temp_folder_root(const std::filesystem::path& configured) {
  if (!configured.empty()) return configured;
  std::error_code error;
  std::filesystem::path found = std::filesystem::temp_directory_path(error);
  if (error) return std::unexpected("cannot find the temporary folder: " + error.message());
  return found;
}

// The version the signature's trusted comment names must be the one the endpoint announced.
std::expected<void, std::string> check_signed_version(const MinisignSignature& signature,
                                                      const std::string& announced) {
  auto signed_for = signed_version(signature);
  if (!signed_for)
    return std::unexpected(
        "The update signature does not specify the version it was signed for, which `requireSignedVersion` "
        "requires. Re-sign and re-publish this release, or disable `requireSignedVersion`.");
  if (*signed_for != announced)
    return std::unexpected("The update was signed for version " + *signed_for +
                           " but the update endpoint announced version " + announced +
                           ". The endpoint response may have been tampered with to force installing a different "
                           "release.");
  return {};
}

}  // namespace

std::string_view update_platform_key() { return "linux-x86_64"; }

std::expected<UpdaterSettings, std::string> updater_settings_from_json(const nlohmann::json& section) {
  if (!section.is_object()) return std::unexpected("the updater has no settings");
  UpdaterSettings settings;
  auto endpoints = section.find("endpoints");
  if (endpoints == section.end() || !endpoints->is_array() || endpoints->empty())
    return std::unexpected("the updater settings name no endpoint");
  for (const nlohmann::json& endpoint : *endpoints) {
    if (!endpoint.is_string()) return std::unexpected("an updater endpoint is not a text");
    if (auto checked = https_url(endpoint.get<std::string>()); !checked) return std::unexpected(checked.error());
    settings.endpoints.push_back(endpoint.get<std::string>());
  }
  auto pubkey = section.find("pubkey");
  if (pubkey == section.end() || !pubkey->is_string())
    return std::unexpected("the updater settings hold no public key");
  settings.pubkey = pubkey->get<std::string>();
  if (auto key = MinisignPublicKey::parse(settings.pubkey); !key) return std::unexpected(key.error());
  auto require = section.find("requireSignedVersion");
  settings.require_signed_version = require == section.end() || !require->is_boolean() || require->get<bool>();
  return settings;
}

Updater::Updater(UpdaterEnvironment environment) : environment_(std::move(environment)) {}

std::expected<std::optional<UpdateOffer>, std::string> Updater::check() const {
  auto client = updater_client(environment_, true);
  if (!client) return std::unexpected(client.error());
  std::string last_error = "the updater has no endpoint";
  for (const std::string& endpoint : environment_.settings.endpoints) {
    auto address = https_url(endpoint);
    if (!address) return std::unexpected(address.error());
    std::string body;
    routines::HttpRequest request{"GET", *address, {{"Accept", "application/json"}}, std::nullopt};
    auto head = client->send(request, {},
                             routines::limited_sink(body, manifest_limit, "the update manifest is too large"));
    if (!head) {
      last_error = routines::http_error_text(head.error());
      continue;
    }
    if (head->status < 200 || head->status > 299) {
      last_error = "Could not fetch a valid release JSON from the remote (" +
                   routines::status_with_reason(head->status) + ")";
      continue;
    }
    auto manifest = json::read_json(body);
    if (!manifest) {
      last_error = "the update manifest is not valid JSON: " + manifest.error().text();
      continue;
    }
    return offer_from_manifest(*manifest, environment_.current_version);
  }
  return std::unexpected(last_error);
}

std::expected<void, std::string> Updater::download_and_install(const UpdateOffer& offer) const {
  auto key = MinisignPublicKey::parse(environment_.settings.pubkey);
  if (!key) return std::unexpected(key.error());
  auto signature = MinisignSignature::parse(offer.signature);
  if (!signature) return std::unexpected(signature.error());
  auto verifier = MinisignVerifier::create(*key, *signature);
  if (!verifier) return std::unexpected(verifier.error());
  auto address = https_url(offer.url);
  if (!address) return std::unexpected(address.error());
  auto client = updater_client(environment_, false);
  if (!client) return std::unexpected(client.error());

  auto temp_root = temp_folder_root(environment_.temp_root);
  if (!temp_root) return std::unexpected(temp_root.error());
  auto folder = PrivateFolder::create(*temp_root);
  if (!folder) return std::unexpected(folder.error());
  const std::filesystem::path partial = folder->path() / "download.part";
  int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected("cannot write the update: " + os_error_text(errno));
  std::size_t received = 0;
  auto on_head = [](const routines::HttpResponseHead& head) -> std::expected<void, std::string> {
    if (head.status < 200 || head.status > 299)
      return std::unexpected("Download request failed with status: " + routines::status_with_reason(head.status));
    return {};
  };
  auto on_chunk = [&](std::span<const std::uint8_t> bytes) -> std::expected<void, std::string> {
    received += bytes.size();
    if (received > update_file_limit) return std::unexpected("the update file is too large");
    verifier->update(bytes);
    for (std::size_t done = 0; done < bytes.size();) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::unexpected("cannot write the update: " + os_error_text(errno));
      done += static_cast<std::size_t>(n);
    }
    return {};
  };
  routines::HttpRequest request{"GET", *address, {{"Accept", "application/octet-stream"}}, std::nullopt};
  auto head = client->send(request, on_head, on_chunk);
  // The flush's own error, read before close can overwrite errno.
  const int sync_error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (!head) return std::unexpected(routines::http_error_text(head.error()));
  if (sync_error != 0) return std::unexpected("cannot write the update: " + os_error_text(sync_error));

  // Nothing is started unless the file, its trusted comment and its version all check out.
  if (auto verified = verifier->finish(); !verified) return std::unexpected(verified.error());
  if (environment_.settings.require_signed_version) {
    if (auto checked = check_signed_version(*signature, offer.version); !checked) return checked;
  }
  const std::filesystem::path installer = folder->path() / installer_file_name(offer.version);
  std::error_code error;
  std::filesystem::rename(partial, installer, error);
  if (error) return std::unexpected("cannot write the update: " + error.message());
  if (::chmod(installer.c_str(), 0700) != 0) return std::unexpected("cannot write the update: " + os_error_text(errno));
  auto start = environment_.start_installer ? environment_.start_installer : start_detached;
  if (auto started = start(installer); !started) return std::unexpected(started.error());
  folder->keep();  // the installer runs from there
  if (environment_.exit_process) {
    environment_.exit_process();
  } else {
    // Directly, without the exit event and without waiting for other threads: this runs on a
    // worker of the pool that static destruction would wait for.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return {};
}

std::expected<void, std::string> UpdaterPlugin::initialize(const webshell::PluginSetup& setup) {
  auto settings = updater_settings_from_json(setup.settings);
  if (!settings) return std::unexpected(settings.error());
  UpdaterEnvironment environment;
  environment.settings = std::move(*settings);
  environment.current_version = setup.config.version;
  environment.request_timeout = std::chrono::duration_cast<std::chrono::milliseconds>(config::updater_request_timeout);
  set_updater_environment(std::move(environment));
  return {};
}

void set_updater_environment(UpdaterEnvironment environment) {
  std::lock_guard lock(environment_mutex);
  installed_environment = std::move(environment);
}

std::expected<UpdaterEnvironment, std::string> current_updater_environment() {
  std::lock_guard lock(environment_mutex);
  if (!installed_environment) return std::unexpected("the updater is not configured");
  return *installed_environment;
}

std::expected<std::optional<std::string>, std::string> check_vesk_update(const webshell::AppHandle&) {
  auto environment = current_updater_environment();
  if (!environment) return std::unexpected(environment.error());
  auto offer = Updater(std::move(*environment)).check();
  if (!offer) return std::unexpected(offer.error());
  if (!*offer) return std::optional<std::string>{};
  return std::optional<std::string>((*offer)->version);
}

std::expected<void, std::string> install_vesk_update(const webshell::AppHandle& app,
                                                     const std::string& expected_version) {
  auto root = routines::runtime_root(app.app_data_dir);
  if (!root) return std::unexpected(root.error());
  auto guard = routines::take_runtime_with_lock(*root, update_busy_text);
  if (!guard) return std::unexpected(guard.error());
  // The guard is released on every way out below, before the answer goes back.
  auto environment = current_updater_environment();
  if (!environment) return std::unexpected(environment.error());
  Updater updater(std::move(*environment));
  auto offer = updater.check();
  if (!offer) return std::unexpected(offer.error());
  if (!*offer || (*offer)->version != expected_version) return std::unexpected(std::string(update_changed_text));
  return updater.download_and_install(**offer);
}

std::vector<CommandEntry> update_commands() {
  std::vector<CommandEntry> entries;
  entries.push_back(CommandEntry{"check_vesk_update", CommandRuns::blocking_pool, true, std::nullopt,
                                 with_arguments(
                                     [](const webshell::AppHandle& app) -> CommandResult {
                                       auto offered = check_vesk_update(app);
                                       if (!offered) return std::unexpected(std::move(offered.error()));
                                       return value_or_null(*offered);
                                     },
                                     arg::app)});
  entries.push_back(
      CommandEntry{"install_vesk_update", CommandRuns::blocking_pool, true, std::nullopt,
                   with_arguments(
                       [](const webshell::AppHandle& app, const std::string& expected_version) -> CommandResult {
                         auto installed = install_vesk_update(app, expected_version);
                         if (!installed) return std::unexpected(std::move(installed.error()));
                         return nlohmann::ordered_json(nullptr);
                       },
                       arg::app, arg::string("expectedVersion"))});
  return entries;
}

void remove_unfinished_update_downloads() noexcept {
  try {
    UnfinishedDownloads& unfinished = unfinished_downloads();
    std::lock_guard lock(unfinished.mutex);
    for (const std::filesystem::path& folder : unfinished.folders) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
    unfinished.folders.clear();
  } catch (...) {
    // The exit goes on whatever happened here.
  }
}

}  // namespace vesk::shell
