#include "apps/desktop/shell/platform.hpp"

namespace tarvex::shell {
namespace {

// Linux has no notification area here: the icon is the state its TrayIcon
// keeps, and events come from emit_event and the quit signal.
class TrackedTray final : public TrayBackend {
 public:
  Status set_tooltip(const std::optional<std::string>&) override { return {}; }
  Status set_icon(const std::optional<Icon>&) override { return {}; }
};

}  // namespace

Result<std::unique_ptr<TrayBackend>> make_tray_backend(MainLoop&, const TrayIconSpec&, TrayCallbacks) {
  return std::unique_ptr<TrayBackend>(std::make_unique<TrackedTray>());
}

}  // namespace tarvex::shell
