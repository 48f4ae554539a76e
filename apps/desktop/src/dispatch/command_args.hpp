#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/common/result.hpp"
#include "engine/json/strict_json.hpp"

namespace tarvex::app {

// The JSON types a command argument can have.
enum class ArgType { text, flag, texts, optional_text };

// One argument of a command: the member of the argument object under `key`.
struct ArgSpec {
  std::string_view key;
  ArgType type;
};

// The arguments of one call, read and typed, in the order of their specs.
class CommandArgs {
 public:
  using Value = std::variant<std::string, bool, std::vector<std::string>, std::optional<std::string>>;

  CommandArgs() = default;
  explicit CommandArgs(std::vector<Value> values) : values_(std::move(values)) {}

  // The value at `index`, which the command's specs give that type.
  const std::string& text(std::size_t index) const { return std::get<std::string>(values_.at(index)); }
  bool flag(std::size_t index) const { return std::get<bool>(values_.at(index)); }
  const std::vector<std::string>& texts(std::size_t index) const {
    return std::get<std::vector<std::string>>(values_.at(index));
  }
  const std::optional<std::string>& optional_text(std::size_t index) const {
    return std::get<std::optional<std::string>>(values_.at(index));
  }
  std::size_t size() const { return values_.size(); }

 private:
  std::vector<Value> values_;
};

// Reads the arguments in table order; the first one that cannot be read ends
// the reading with "invalid args `{key}` for command `{name}`: {reason}".
Result<CommandArgs> read_command_args(std::string_view command, std::span<const ArgSpec> specs,
                                      const json::Json& args);

// Why a JSON value is not of the expected type, e.g. "invalid type: string
// \"yes\", expected a boolean".
std::string type_mismatch(const json::Json& value, std::string_view expected);

}  // namespace tarvex::app
