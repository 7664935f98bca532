// Percent-encoding helpers of the URL parser (internal to vesk_common). Pure
// functions: thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace vesk::url::detail {

// The URL Standard's percent-encode sets; each one includes the one before it,
// except that special_query and fragment branch off query and C0 control.
enum class EncodeSet {
  c0_control,
  fragment,
  query,
  special_query,
  path,
  userinfo,
};

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `byte`, as "%XX" (upper-case hex) when it is in `set`. Bytes above
// 0x7E are always in the set, so a UTF-8 text comes out UTF-8 percent-encoded.
void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set);
void append_percent_encoded(std::string& out, std::string_view bytes, EncodeSet set);

// Decodes every "%XX" with two hex digits; anything else stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace vesk::url::detail
