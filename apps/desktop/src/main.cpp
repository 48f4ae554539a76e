#include "apps/desktop/shell/page_assets.hpp"
#include "apps/desktop/src/program/run.hpp"

// The Windows program is a GUI program built with -municode, whose C runtime
// enters through wmain.
#ifdef _WIN32
int wmain(int, wchar_t**) { tarvex::app::run(tarvex::shell::page_assets()); }
#else
int main() { tarvex::app::run(tarvex::shell::page_assets()); }
#endif
