/*
 * Appends one-line records to a per-user text file and shapes the text that goes into them. An
 * append looks the path up afresh, creates the folder, flattens the text and takes the lock just
 * for the write itself. The text helpers step through UTF-8 by lead byte and do no validation of
 * their own: log_line_text runs sanitize_utf8 ahead of that walk, while first_characters relies on
 * its caller for it.
 */
#include "apps/desktop/src/elevation/diagnostics_log.hpp"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <system_error>

#include "apps/desktop/src/elevation/log_append.hpp"
#include "engine/common/environment.hpp"
#include "engine/common/utf8.hpp"
#include "engine/common/utf8_path.hpp"

namespace tarvex::app {
namespace {

// Judges by the lead byte alone, so the text must be valid UTF-8: a stray continuation byte such
// as 0x80 falls through to 4.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

// Takes one whole sequence of 1 to 4 bytes. C2 85 gives 2 << 6 | 5 = 0x85, the control character
// U+0085.
char32_t decode(std::string_view sequence) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
  switch (sequence.size()) {
    case 1: return byte(0);
    case 2: return (char32_t{byte(0)} & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (char32_t{byte(0)} & 0x0F) << 12 | (char32_t{byte(1)} & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (char32_t{byte(0)} & 0x07) << 18 | (char32_t{byte(1)} & 0x3F) << 12 | (char32_t{byte(2)} & 0x3F) << 6 |
             (byte(3) & 0x3F);
  }
}

// Serialises this process's appends: not every file system (Wine's among
// them) keeps two concurrent appends to one file whole.
std::mutex log_file_lock;

// Works on code points, not bytes: 0x85 is a line break as U+0085 but also the second byte of
// ordinary letters such as D9 85.
bool breaks_a_line(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::optional<std::filesystem::path> diagnostics_log_path() {
  std::optional<std::string> base = environment_variable("LOCALAPPDATA");
  if (!base) base = environment_variable("APPDATA");
  if (!base) return std::nullopt;
  return path_from_utf8(*base) / "Tarvex" / "elevate.log";
}

std::string log_line_text(std::string_view text) {
  const std::string valid = sanitize_utf8(text);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    // The clamp keeps the view and the step inside the string.
    const std::size_t length = std::min(sequence_length(static_cast<unsigned char>(valid[i])), valid.size() - i);
    const std::string_view sequence(valid.data() + i, length);
    if (breaks_a_line(decode(sequence))) {
      // One blank for the whole sequence: the three bytes of U+2028 shrink to one, while CR LF
      // leaves two blanks.
      out += ' ';
    } else {
      out += sequence;
    }
    i += length;
  }
  return out;
}

std::string log_list_text(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"';
    for (const char c : texts[i]) {
      // Escaped so that a quote inside a text does not read as its end. Line breaks pass through
      // here; append_log_line flattens them.
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  out += ']';
  return out;
}

std::string first_characters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t taken = 0; end < text.size() && taken < count; ++taken) {
    end += std::min(sequence_length(static_cast<unsigned char>(text[end])), text.size() - end);
  }
  return std::string(text.substr(0, end));
}

void append_log_line(std::string_view line) noexcept {
  try {
    const std::optional<std::filesystem::path> path = diagnostics_log_path();
    if (!path) return;
    std::error_code error;
    // The error_code overload does not throw for a file system error; the append is tried whatever
    // it reports.
    std::filesystem::create_directories(path->parent_path(), error);
    // The line feed is added after the flattening, which would turn it into a blank.
    const std::string bytes = log_line_text(line) + "\n";
    std::lock_guard guard(log_file_lock);
    (void)append_to_file(*path, bytes);
  } catch (...) {
    // The log is best effort: nothing depends on it.
  }
}

}  // namespace tarvex::app
