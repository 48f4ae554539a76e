/*
 * Hands a list of group ids from one instance to another through a file that can be used once.
 * Saving stores the ids with the time, the user and a random nonce, and returns that nonce, which
 * the taker must present. Taking reads and parses the file under its lock, removes it, and only
 * then compares nonce, user and age, so a refused request is used up as well.
 */
#include "apps/desktop/src/store/elevation_request.hpp"

#include <array>
#include <cstdint>
#include <limits>

#include "apps/desktop/src/store/state_document.hpp"
#include "engine/common/diagnostics.hpp"
#include "engine/common/environment.hpp"
#include "engine/common/secure_random.hpp"
#include "engine/common/unicode_lower.hpp"

namespace tarvex::app {
namespace {

// All four members are required. The reader's state is checked once at the end, before the partly
// filled request can leave the function.
std::optional<ElevationRequest> read_elevation_request(const json::Value& root) {
  json::ObjectReader reader(root);
  ElevationRequest request;
  reader.required("at", request.at);
  reader.required("nonce", request.nonce);
  reader.required("user", request.user);
  reader.required("groups", request.groups);
  if (!reader.ok()) return std::nullopt;
  return request;
}

// Writes the high half of each byte first, so 0xA7 becomes "a7" and 16 bytes become 32 digits.
// When the random source fails it answers nothing, as the zero-filled array would otherwise give a
// predictable nonce.
std::optional<std::string> make_nonce() {
  std::array<std::uint8_t, 16> bytes{};
  if (!fill_secure_random(bytes)) return std::nullopt;
  static constexpr char k_digits[] = "0123456789abcdef";
  std::string nonce;
  nonce.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    nonce += k_digits[byte >> 4];
    nonce += k_digits[byte & 0x0F];
  }
  return nonce;
}

// Now minus `at` within 0..max, computed without overflow.
bool fresh(std::int64_t at, std::int64_t now) {
  // A time in the future is refused, even by one second.
  if (at > now) return false;
  // With now at 1000, an `at` of 880 passes and 879 does not. When now lies within 120 of the
  // lowest value, the subtraction on the right would overflow; every `at` up to now is then young
  // enough, so the first test answers alone.
  return now < std::numeric_limits<std::int64_t>::min() + k_elevation_request_max_age ||
         at >= now - k_elevation_request_max_age;
}

}  // namespace

std::filesystem::path elevation_request_path() { return engine::state_file_path(StateFile::elevation_request); }

std::string current_user_name() {
  const std::string domain = environment_variable("USERDOMAIN").value_or("");
  const std::string name = environment_variable("USERNAME").value_or("");
  return unicode_lower(domain + "\\" + name);
}

Result<std::string> save_elevation_request(const std::vector<std::string>& groups) {
  // Drawn before anything is written, so a failed random source leaves an earlier request as it
  // was.
  const std::optional<std::string> nonce = make_nonce();
  if (!nonce) return Error{"the system's random source failed"};
  ElevationRequest request{unix_now(), *nonce, current_user_name(), groups};
  const Status saved =
      state_document::save(StateFile::elevation_request, elevation_request_path(), "elevation json", [&] {
        json::Json document = json::Json::object();
        document["at"] = request.at;
        document["nonce"] = request.nonce;
        document["user"] = request.user;
        document["groups"] = json::Json::array();
        for (const std::string& group : request.groups) document["groups"].push_back(group);
        return document;
      });
  if (!saved) return Error{saved.error()};
  return *nonce;
}

std::optional<std::vector<std::string>> take_elevation_request(std::string_view nonce) {
  return take_elevation_request(nonce, unix_now());
}

std::optional<std::vector<std::string>> take_elevation_request(std::string_view nonce, std::int64_t now) {
  // Held until the function returns, so no other holder of this lock can come between the read and
  // the removal.
  StateFileLock lock(StateFile::elevation_request);
  const std::filesystem::path path = elevation_request_path();
  const std::optional<std::string> bytes = read_whole_file(path, engine::k_max_state_file_bytes);
  // This return and the parse failure below come before the removal, so such a file stays on disk.
  if (!bytes) return std::nullopt;
  std::optional<ElevationRequest> request = json::read_document(*bytes, read_elevation_request);
  if (!request) return std::nullopt;
  // The request is used up whatever the checks say, so it cannot be
  // replayed; one that cannot be removed is not acted on.
  if (const Status removed = engine::remove_state_file(path); !removed) {
    engine::diagnostic_line("elevation: the request was not acted on: " + removed.error());
    return std::nullopt;
  }
  // The empty case needs its own test: an empty stored nonce would equal an empty given one.
  if (request->nonce.empty() || request->nonce != nonce) return std::nullopt;
  if (request->user != current_user_name()) return std::nullopt;
  if (!fresh(request->at, now)) return std::nullopt;
  return std::move(request->groups);
}

}  // namespace tarvex::app
