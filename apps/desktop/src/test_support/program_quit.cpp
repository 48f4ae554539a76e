/*
 * Runs the program's quit path on a freshly built shell app and back end, both alive until it
 * returns. A shell context that cannot be built throws its error. The quit gate is process-wide,
 * so it is reopened last for later steps.
 */
#include "apps/desktop/src/test_support/program_quit.hpp"

#include <memory>
#include <stdexcept>

#include "apps/desktop/shell/application.hpp"
#include "apps/desktop/shell/context.hpp"
#include "apps/desktop/src/program/back_end.hpp"
#include "apps/desktop/src/program/setup.hpp"
#include "engine/common/quit_gate.hpp"

namespace tarvex::shell {
AssetTable test_site_assets();
}

namespace tarvex::app::testing {

void quit_program(AppContext& context) {
  Result<shell::Context> shell_context = shell::build_context(shell::test_site_assets());
  if (!shell_context) throw std::runtime_error(shell_context.error());
  const std::unique_ptr<shell::App> app = shell::Builder().build(std::move(*shell_context));
  BackEnd back_end(context);
  quit_app(*app, back_end);
  engine::reopen_quit_gate();
}

}  // namespace tarvex::app::testing
