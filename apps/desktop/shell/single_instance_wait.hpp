#pragma once

#include <chrono>
#include <string_view>

namespace tarvex::shell {

// Waits until no running instance holds the guard `name` (see
// acquire_single_instance), at most `limit`; true when it is free. For a
// start that must not forward itself to the instance that started it.
bool wait_until_single_instance_free(std::string_view name, std::chrono::milliseconds limit);

}  // namespace tarvex::shell
