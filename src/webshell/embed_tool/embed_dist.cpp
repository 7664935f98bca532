// Build-time tool: compresses every file of an interface build folder with Brotli and
// writes a C++ source holding the table (sorted by path) plus a header declaring its
// accessor. The compressed streams go to files next to the source and are pulled in
// with .incbin, so a large image costs the compiler nothing.
//
// usage: vesk_embed_dist DIST_DIR OUT_DIR NAMESPACE FUNCTION HEADER_NAME

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <openssl/evp.h>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string path;  // "/assets/x.js"
  fs::path source;
};

std::string c_string_literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f || c == '?') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);  // octal: never runs into the next character
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

bool read_file(const fs::path& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool write_file(const fs::path& path, const std::string& content) {
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) return false;
  }
  std::error_code error;
  fs::rename(temp, path, error);
  return !error;
}

// "'sha256-<base64>'", the hash source a content-security policy names a script by.
std::string script_hash(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  unsigned char encoded[128];
  int written = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(written)) + "'";
}

bool is_script(const std::string& path) { return path.size() > 3 && path.compare(path.size() - 3, 3, ".js") == 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: vesk_embed_dist DIST_DIR OUT_DIR NAMESPACE FUNCTION HEADER_NAME\n";
    return 2;
  }
  const fs::path dist = argv[1];
  const fs::path out_dir = argv[2];
  const std::string name_space = argv[3];
  const std::string function = argv[4];
  const std::string header_name = argv[5];
  std::string tag = name_space + "_" + function;
  std::replace(tag.begin(), tag.end(), ':', '_');

  std::vector<Entry> entries;
  std::error_code error;
  for (fs::recursive_directory_iterator it(dist, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file()) continue;
    std::string relative = fs::relative(it->path(), dist).generic_string();
    entries.push_back({"/" + relative, it->path()});
  }
  if (error) {
    std::cerr << "vesk_embed_dist: cannot list " << dist << ": " << error.message() << "\n";
    return 1;
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
  fs::create_directories(out_dir / "blobs");

  std::ostringstream blobs_asm;
  std::ostringstream table;
  std::vector<std::size_t> sizes;
  std::vector<std::string> hashes;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::vector<std::uint8_t> input;
    if (!read_file(entries[i].source, input)) {
      std::cerr << "vesk_embed_dist: cannot read " << entries[i].source << "\n";
      return 1;
    }
    if (is_script(entries[i].path)) hashes.push_back(script_hash(input));
    std::size_t encoded_size = BrotliEncoderMaxCompressedSize(input.size());
    if (encoded_size == 0) encoded_size = input.size() + 1024;
    std::vector<std::uint8_t> encoded(encoded_size);
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(),
                               input.data(), &encoded_size, encoded.data())) {
      std::cerr << "vesk_embed_dist: compression failed for " << entries[i].source << "\n";
      return 1;
    }
    encoded.resize(encoded_size);
    fs::path blob = fs::absolute(out_dir / "blobs" / ("asset_" + std::to_string(i) + ".br"));
    std::string blob_bytes(encoded.begin(), encoded.end());
    if (!write_file(blob, blob_bytes)) {
      std::cerr << "vesk_embed_dist: cannot write " << blob << "\n";
      return 1;
    }
    std::string symbol = "vesk_embedded_" + tag + "_" + std::to_string(i);
    blobs_asm << "    \".global " << symbol << "\\n\"\n"
              << "    \".hidden " << symbol << "\\n\"\n"
              << "    \"" << symbol << ":\\n\"\n"
              << "    \".incbin \" " << c_string_literal("\"" + blob.string() + "\"") << " \"\\n\"\n";
    // The digest line makes the source change whenever a stream does, so the object is rebuilt.
    std::uint64_t digest = 1469598103934665603ull;
    for (std::uint8_t byte : encoded) digest = (digest ^ byte) * 1099511628211ull;
    table << "extern \"C\" const unsigned char " << symbol << "[];  // fnv1a64 " << std::hex << digest << std::dec
          << "\n";
    sizes.push_back(encoded.size());
  }

  std::ostringstream source;
  source << "// Generated by vesk_embed_dist from " << dist.generic_string() << "; do not edit.\n"
         << "#include \"" << header_name << "\"\n\n";
  if (!entries.empty()) {
    source << "asm(\".pushsection .rodata\\n\"\n"
           << blobs_asm.str() << "    \".popsection\\n\");\n\n"
           << table.str() << "\nnamespace {\nconst vesk::webshell::EmbeddedAsset entries[] = {\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
      source << "    {" << c_string_literal(entries[i].path) << ", {vesk_embedded_" << tag << "_" << i << ", "
             << sizes[i] << "u}},\n";
    source << "};\n";
    if (!hashes.empty()) {
      source << "const std::string_view script_hashes[] = {\n";
      for (const std::string& hash : hashes) source << "    " << c_string_literal(hash) << ",\n";
      source << "};\n";
    }
    source << "}  // namespace\n\n";
  }
  source << "namespace " << name_space << " {\n\nconst vesk::webshell::AssetTable& " << function << "() {\n"
         << (entries.empty()  ? "  static const vesk::webshell::AssetTable table;\n"
             : hashes.empty() ? "  static const vesk::webshell::AssetTable table{entries};\n"
                              : "  static const vesk::webshell::AssetTable table{entries, script_hashes};\n")
         << "  return table;\n}\n\n}  // namespace " << name_space << "\n";

  std::ostringstream header;
  header << "#pragma once\n// Generated by vesk_embed_dist; do not edit. The embedded interface files.\n\n"
         << "#include \"webshell/embedded_assets.hpp\"\n\nnamespace " << name_space << " {\n\n"
         << "const vesk::webshell::AssetTable& " << function << "();\n\n}  // namespace " << name_space << "\n";

  if (!write_file(out_dir / header_name, header.str()) || !write_file(out_dir / (function + ".cpp"), source.str())) {
    std::cerr << "vesk_embed_dist: cannot write the generated sources in " << out_dir << "\n";
    return 1;
  }
  return 0;
}
