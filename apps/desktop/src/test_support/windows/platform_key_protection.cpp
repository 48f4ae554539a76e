/*
 * Gives tests on Windows the DPAPI key protection; the simulated host plays no part.
 */
#include "apps/desktop/src/assistant/windows/dpapi_key_protection.hpp"
#include "apps/desktop/src/test_support/assistant_fixture.hpp"

namespace tarvex::app::testing {

std::unique_ptr<KeyProtection> platform_key_protection(engine::SimHost&) { return make_dpapi_key_protection(); }

}  // namespace tarvex::app::testing
