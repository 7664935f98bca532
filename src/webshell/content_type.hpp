#pragma once
// Content type of a served file, chosen by its extension. Thread-safe (pure).

#include <string_view>

namespace vesk::webshell {

// "text/html; charset=utf-8" for "/index.html"; "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view path);

}  // namespace vesk::webshell
