/*
 * Implements platform_key_protection for POSIX builds by handing the simulated machine to
 * make_sim_key_protection.
 */
#include "apps/desktop/src/assistant/posix/sim_key_protection.hpp"
#include "apps/desktop/src/test_support/assistant_fixture.hpp"

namespace tarvex::app::testing {

std::unique_ptr<KeyProtection> platform_key_protection(engine::SimHost& machine) {
  return make_sim_key_protection(machine);
}

}  // namespace tarvex::app::testing
