/*
 * Turns a key into the text that is stored, and back. The marker at the front decides the path:
 * marked text is decoded and handed to the KeyProtection passed in, while unmarked text counts as
 * a plain key, readable as it stands and sealed when it is next kept. The base64 functions carry
 * the sealed bytes, which may hold any value, as plain ASCII.
 */
#include "apps/desktop/src/assistant/sealed_key.hpp"

#include <array>

namespace tarvex::app {
namespace {

// Stored values depend on this text. With another marker they would pass for plain keys and be
// sealed a second time.
constexpr std::string_view k_marker = "protected:v1:";
constexpr char k_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of k_alphabet; -1 for any other character, '=' included.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// An empty string means there was no key and nothing means sealing failed, so callers must keep
// the two apart.
std::optional<std::string> seal_key(std::string_view key, KeyProtection& protection) {
  if (key.empty()) return std::string();
  const std::optional<std::string> sealed = protection.protect(key);
  if (!sealed) return std::nullopt;
  return std::string(k_marker) + base64_encode(*sealed);
}

// Broken base64 and a failed unprotect both come back empty, just like a key that was never set.
std::string open_stored_key(std::string_view stored, KeyProtection& protection) {
  if (!stored.starts_with(k_marker)) return std::string(stored);
  const std::optional<std::string> sealed = base64_decode(stored.substr(k_marker.size()));
  if (!sealed) return {};
  return protection.unprotect(*sealed).value_or(std::string());
}

std::optional<std::string> keep_stored_key(std::string_view stored, KeyProtection& protection) {
  if (stored.starts_with(k_marker)) return std::string(stored);
  return seal_key(stored, protection);
}

std::string base64_encode(std::string_view bytes) {
  std::string text;
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    // The casts to unsigned char keep bytes above 0x7F from spreading their sign over the others.
    // "Man" gives 0x4D616E, cut into 19, 22, 5 and 46: "TWFu".
    const unsigned n = (static_cast<unsigned char>(bytes[at]) << 16) | (static_cast<unsigned char>(bytes[at + 1]) << 8) |
                       static_cast<unsigned char>(bytes[at + 2]);
    for (const int shift : {18, 12, 6, 0}) text += k_alphabet[(n >> shift) & 0x3F];
  }
  const std::size_t left = bytes.size() - at;
  if (left > 0) {
    // The missing bytes count as zero bits: "M" becomes "TQ==" and "Ma" becomes "TWE=".
    unsigned n = static_cast<unsigned char>(bytes[at]) << 16;
    if (left == 2) n |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    text += k_alphabet[(n >> 18) & 0x3F];
    text += k_alphabet[(n >> 12) & 0x3F];
    text += left == 2 ? k_alphabet[(n >> 6) & 0x3F] : '=';
    text += '=';
  }
  return text;
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    std::array<int, 4> values{};
    std::size_t padding = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = text[at + i];
      // Padding counts only in the last two places of the last group; elsewhere '=' reaches sextet
      // and is refused.
      if (c == '=' && last && i >= 2) {
        ++padding;
        values[i] = 0;
        continue;
      }
      // No character may follow padding, so "TQ=A" is refused.
      if (padding > 0) return std::nullopt;
      values[i] = sextet(c);
      if (values[i] < 0) return std::nullopt;
    }
    const unsigned n = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
    bytes += static_cast<char>((n >> 16) & 0xFF);
    // Each '=' stands for one byte less: "TWE=" gives two bytes, "TQ==" one.
    if (padding < 2) bytes += static_cast<char>((n >> 8) & 0xFF);
    if (padding < 1) bytes += static_cast<char>(n & 0xFF);
  }
  return bytes;
}

}  // namespace tarvex::app
