#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.hpp"

namespace tarvex::app {

// elevation.json: a one-time hand-off from a non-elevated instance to the
// elevated instance it starts.
struct ElevationRequest {
  std::int64_t at = 0;  // Unix seconds when written
  std::string nonce;    // 32 lower-case hexadecimal digits
  std::string user;     // current_user_name of the writer
  std::vector<std::string> groups;
  friend bool operator==(const ElevationRequest&, const ElevationRequest&) = default;
};

// How old a request may be when the elevated instance takes it.
inline constexpr std::int64_t k_elevation_request_max_age = 120;

std::filesystem::path elevation_request_path();

// USERDOMAIN, a backslash and USERNAME, lower-cased; an unset or invalid
// variable counts as empty.
std::string current_user_name();

// Writes a fresh request for the groups (the ids unchanged) and answers its
// nonce, 16 bytes of the system's cryptographic random source in hex; or the
// write error (the nonce is then dropped).
Result<std::string> save_elevation_request(const std::vector<std::string>& groups);

// Reads the request, deletes it before any check (a failed delete is ignored)
// and answers its groups only when the nonce matches exactly and is not
// empty, the user is the current one and the request is 0 to 120 seconds old.
// A file that cannot be read or parsed gives nothing and is left in place.
std::optional<std::vector<std::string>> take_elevation_request(std::string_view nonce);
// The same at a given moment in Unix seconds, for tests.
std::optional<std::vector<std::string>> take_elevation_request(std::string_view nonce, std::int64_t now);

}  // namespace tarvex::app
