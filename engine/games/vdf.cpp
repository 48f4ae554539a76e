/*
 * Turns quoted text into a flat token list in one forward pass, then finds values by position in
 * that list. The text overload tokenizes again on each call, so a caller after several keys can
 * tokenize once and pass the tokens.
 */
#include "engine/games/vdf.hpp"

#include "engine/common/utf8.hpp"

namespace tarvex::engine {

std::vector<std::string> vdf_tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  for (;;) {
    i = text.find('"', i);
    if (i == std::string_view::npos) break;
    ++i;
    std::string token;
    while (i < text.size() && text[i] != '"') {
      const char c = text[i++];
      if (c != '\\') {
        token.push_back(c);
        continue;
      }
      if (i == text.size()) break;  // a trailing backslash is dropped
      const char escaped = text[i++];
      token.push_back(escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped);
    }
    // After an unclosed string this leaves i at size + 1, where the next find gives npos and ends
    // the loop.
    ++i;  // past the closing quote, or past the end
    tokens.push_back(std::move(token));
  }
  return tokens;
}

std::vector<std::string> vdf_values(const std::vector<std::string>& tokens, std::string_view key) {
  std::vector<std::string> values;
  std::size_t i = 0;
  while (i + 1 < tokens.size()) {
    if (iequals_ascii(tokens[i], key)) {
      values.push_back(tokens[i + 1]);
      i += 2;
    } else {
      ++i;
    }
  }
  return values;
}

std::vector<std::string> vdf_values(std::string_view text, std::string_view key) {
  return vdf_values(vdf_tokens(text), key);
}

}  // namespace tarvex::engine
