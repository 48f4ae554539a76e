#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvex::engine {

// The quoted strings of a Steam VDF text, in order. Everything outside quotes
// (braces, white space, comments) is skipped, so nesting is ignored. Inside a
// string, "\n" and "\t" are a line feed and a tab and a backslash before any
// other character stands for that character; an unclosed string still counts.
std::vector<std::string> vdf_tokens(std::string_view text);

// The values of `key` (compared ignoring ASCII case): each token equal to the
// key gives the token after it, and the walk goes on after that value.
std::vector<std::string> vdf_values(const std::vector<std::string>& tokens, std::string_view key);
std::vector<std::string> vdf_values(std::string_view text, std::string_view key);

}  // namespace tarvex::engine
