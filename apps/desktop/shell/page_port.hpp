#pragma once

#include <optional>

namespace tarvex::shell {

// The loopback port the page was served on last time, kept in "page-port.txt"
// in the data folder (decimal digits), so the page's origin, and with it the
// palette and whatever else the page keeps in local storage, survives a
// restart. A missing or malformed file reads as none.
std::optional<unsigned short> load_page_port();

// Remembers the port (atomically); a failure only means a new port next time.
void save_page_port(unsigned short port);

}  // namespace tarvex::shell
