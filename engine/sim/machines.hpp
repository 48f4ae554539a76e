#pragma once

#include <string_view>

namespace tarvex::engine {

// The embedded machine descriptions (the JSON form of sim_machine.hpp).
std::string_view desktop_machine_json();
std::string_view laptop_machine_json();

}  // namespace tarvex::engine
