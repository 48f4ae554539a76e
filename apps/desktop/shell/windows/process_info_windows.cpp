/*
 * Reads the process's arguments and the program's path from Windows as UTF-8, with an empty result
 * on failure.
 */
#include <windows.h>

#include <shellapi.h>

#include "apps/desktop/shell/process_info.hpp"
#include "engine/common/windows/win_text.hpp"

namespace tarvex::shell {

std::vector<std::string> process_arguments() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (argv == nullptr) return args;
  for (int i = 0; i < count; ++i) args.push_back(to_utf8(argv[i]));
  LocalFree(argv);
  return args;
}

std::string program_path() {
  std::wstring buffer(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // A length equal to the buffer size means the path was cut off, so it counts as a failure.
  if (length == 0 || length >= buffer.size()) return {};
  buffer.resize(length);
  return to_utf8(buffer);
}

}  // namespace tarvex::shell
