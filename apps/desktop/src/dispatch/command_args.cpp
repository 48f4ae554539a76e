/*
 * Turns the JSON argument object of a command call into typed values, guided by the command's list
 * of specs. read_command_args looks up each spec's key and hands the member to convert, which
 * accepts only the exact JSON type. The first failure ends the reading, with a reason worded by
 * type_mismatch and prefixed with the key and the command.
 */
#include "apps/desktop/src/dispatch/command_args.hpp"

namespace tarvex::app {
namespace {

using json::Json;

// Scalars are quoted with their value, arrays and objects only by kind, so a large container
// cannot swell the error text.
std::string unexpected(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      // The replace handler substitutes invalid UTF-8; the default one would throw while the error
      // text is being built.
      return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

// Nothing is coerced: the string "true" is no flag, and null passes only as optional_text.
Result<CommandArgs::Value> convert(const Json& value, ArgType type) {
  switch (type) {
    case ArgType::text:
      if (value.is_string()) return CommandArgs::Value{value.get<std::string>()};
      return Error{type_mismatch(value, "a string")};
    case ArgType::flag:
      if (value.is_boolean()) return CommandArgs::Value{value.get<bool>()};
      return Error{type_mismatch(value, "a boolean")};
    case ArgType::optional_text:
      if (value.is_null()) return CommandArgs::Value{std::optional<std::string>()};
      if (value.is_string()) return CommandArgs::Value{std::optional<std::string>(value.get<std::string>())};
      return Error{type_mismatch(value, "a string or null")};
    case ArgType::texts: {
      if (!value.is_array()) return Error{type_mismatch(value, "a sequence")};
      std::vector<std::string> texts;
      texts.reserve(value.size());
      for (const Json& item : value) {
        // The text describes the item, not the array: ["power",3] is refused for integer `3`.
        if (!item.is_string()) return Error{type_mismatch(item, "a string")};
        texts.push_back(item.get<std::string>());
      }
      return CommandArgs::Value{std::move(texts)};
    }
  }
  return Error{"unknown argument type"};
}

}  // namespace

std::string type_mismatch(const Json& value, std::string_view expected) {
  return "invalid type: " + unexpected(value) + ", expected " + std::string(expected);
}

Result<CommandArgs> read_command_args(std::string_view command, std::span<const ArgSpec> specs, const Json& args) {
  std::vector<CommandArgs::Value> values;
  values.reserve(specs.size());
  for (const ArgSpec& definition : specs) {
    const std::string key(definition.key);
    const std::string name(command);
    const auto reject = [&](const std::string& reason) {
      return Error{"invalid args `" + key + "` for command `" + name + "`: " + reason};
    };
    // Without specs the loop never runs, so a command that takes no arguments accepts whatever
    // JSON it is sent.
    if (!args.is_object()) return reject("command " + name + " missing required key " + key);
    const auto member = args.find(key);
    if (member == args.end()) return reject("command " + name + " missing required key " + key);
    Result<CommandArgs::Value> value = convert(*member, definition.type);
    if (!value) return reject(value.error());
    // One value is added per spec, so a value's index equals its spec's index.
    values.push_back(std::move(*value));
  }
  return CommandArgs(std::move(values));
}

}  // namespace tarvex::app
