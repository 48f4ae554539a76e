#pragma once

#include "apps/desktop/shell/assets.hpp"

namespace tarvex::shell {

// The page's files, generated at build time from the page build's output
// (never the shell's test site: the build stops without the page). Defined in
// the library `tarvex_page_assets`, which the program links.
AssetTable page_assets();

}  // namespace tarvex::shell
