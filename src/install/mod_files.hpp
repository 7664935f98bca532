#pragma once
// Moving single pack files: the download of one mod file into a new file, and the copy of
// a verified file into the staging folder. Both create their destination new (never over
// an existing file) and flush it to the disk before they report success.
//
// Thread-safety: plain functions; any thread (the transaction runs them on its caller's).

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "install/pack_manifest.hpp"
#include "routines/http_client.hpp"
#include "vesk/deployment.hpp"

namespace vesk::install {

inline constexpr std::string_view mod_mismatch_text = "Nesouhlasí kontrolní součet nebo velikost modu";

// The mod downloads' client: the installation client's time-outs and user agent, with
// no proxy and no redirects (a 3xx is an answer).
[[nodiscard]] routines::HttpClientOptions mod_download_client_options();

// GET of the entry's url (a "/" path is resolved on the Core API origin) into a new file
// at `destination`, at most size + 1 bytes in pieces of 64 KiB, then verified by size and
// digest. Failures: the URL's texts, http_error_text, "Stažení modu nebylo úspěšné" for
// other non-2xx answers, I/O texts, mod_mismatch_text. A failed download leaves its
// partial file for the caller to remove.
[[nodiscard]] std::expected<void, std::string> download_mod(
    const routines::HttpClient& client, const std::filesystem::path& destination, const ModEntry& entry,
    std::string_view core_api_origin = deployment::core_api_origin);

// Copies every byte into a new file. Failure: "Uložení modu {destination} · {I/O text}".
[[nodiscard]] std::expected<void, std::string> copy_mod_file(const std::filesystem::path& source,
                                                             const std::filesystem::path& destination);

}  // namespace vesk::install
