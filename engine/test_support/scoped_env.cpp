/*
 * Reads the old value through name_ before setting the new one, and writes it back on destruction;
 * name_ must be initialized first.
 */
#include "engine/test_support/scoped_env.hpp"

#include "engine/common/environment.hpp"

namespace tarvex::testing {

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), previous_(environment_variable(name_.c_str())) {
  set_env(name_, value);
}

ScopedEnv::~ScopedEnv() { set_env(name_, previous_); }

}  // namespace tarvex::testing
