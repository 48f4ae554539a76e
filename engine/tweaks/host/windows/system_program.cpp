/*
 * Starts a program of the system folder with controlled standard handles and gives back its exit
 * code and, on request, its output. The command line is built first by quoting the path and the
 * arguments, then the handles are opened, and InheritList narrows what the child receives to those
 * handles. After the start, the parent drops its own copies, drains the pipe and only then waits,
 * and that order keeps both sides from blocking on each other.
 */
#include "engine/tweaks/host/windows/system_program.hpp"

#include "engine/common/windows/unique_handle.hpp"
#include "engine/tweaks/host/windows/system_folder.hpp"
#include "engine/tweaks/host/windows/win32_handles.hpp"

namespace tarvex::engine {
namespace {

// The handle must be inheritable: CreateProcessW rejects a handle list that holds one which is
// not.
UniqueHandle open_null_device(DWORD access) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return UniqueHandle(CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The list of handles the child inherits, so that it gets only its three
// standard handles and not whatever else this process marked inheritable.
class InheritList {
 public:
  // The attribute list keeps a pointer to the caller's array rather than a copy, so `handles` must
  // stay alive until this object is gone.
  explicit InheritList(HANDLE* handles, std::size_t count) {
    SIZE_T size = 0;
    // This call is expected to fail; it only reports how many bytes a list with one attribute
    // takes.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    if (size == 0) return;
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    // Recorded before the update, so the destructor deletes an initialized list even when the
    // update fails; `ready_` alone tells whether the list can be used.
    list_ = list;
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, count * sizeof(HANDLE),
                                   nullptr, nullptr)) {
      return;
    }
    ready_ = true;
  }
  // A copy would point into the other object's storage and delete the same list twice.
  InheritList(const InheritList&) = delete;
  InheritList& operator=(const InheritList&) = delete;
  ~InheritList() {
    if (list_) DeleteProcThreadAttributeList(list_);
  }
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return ready_ ? list_ : nullptr; }

 private:
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool ready_ = false;
};

// Reads until the pipe breaks. When the last write handle closes, ReadFile fails, so a failed read
// is the normal end here; a longer output simply arrives over several reads.
std::string read_all(HANDLE pipe) {
  std::string output;
  char buffer[4096];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(pipe, buffer, sizeof(buffer), &read, nullptr) || read == 0) break;
    output.append(buffer, read);
  }
  return output;
}

}  // namespace

std::wstring quote_argument(std::wstring_view argument) {
  // An empty argument must be quoted or it would vanish from the command line. Text without blanks
  // or quotes passes as it is, even with a trailing backslash, since no quote follows it.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    return std::wstring(argument);
  }
  std::wstring quoted = L"\"";
  // Length of the current run of backslashes, held back until the next character shows how to
  // write it. Two before a quote become 2 * 2 + 1 = 5: four that parse back to two, and one that
  // escapes the quote.
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count literally unless a quote follows them.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows this run, so it is doubled without the extra one: `a b\` becomes `"a
  // b\\"`.
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

std::optional<ProgramRun> run_system_program(std::wstring_view file_name, const std::vector<std::wstring>& arguments,
                                             bool capture_output) {
  const std::optional<std::wstring> program = system_file(file_name);
  if (!program) return std::nullopt;
  std::wstring command_line = quote_argument(*program);
  for (const std::wstring& argument : arguments) command_line += L" " + quote_argument(argument);

  UniqueHandle input = open_null_device(GENERIC_READ);
  UniqueHandle error = open_null_device(GENERIC_WRITE);
  UniqueHandle output_read;
  UniqueHandle output_write;
  if (capture_output) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return std::nullopt;
    output_read.reset(read_end);
    output_write.reset(write_end);
    // CreatePipe made both ends inheritable; only the write end is meant for the child.
    if (!SetHandleInformation(output_read.get(), HANDLE_FLAG_INHERIT, 0)) return std::nullopt;
  } else {
    output_write = open_null_device(GENERIC_WRITE);
  }
  if (!input || !error || !output_write) return std::nullopt;

  // Declared before `inherit_list`, and so destroyed after it, because the list points into this
  // array.
  HANDLE inherited[] = {input.get(), output_write.get(), error.get()};
  InheritList inherit_list(inherited, std::size(inherited));
  if (!inherit_list.get()) return std::nullopt;

  STARTUPINFOEXW startup{};
  // The size of the extended structure, which has to go together with EXTENDED_STARTUPINFO_PRESENT
  // below.
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input.get();
  startup.StartupInfo.hStdOutput = output_write.get();
  startup.StartupInfo.hStdError = error.get();
  startup.lpAttributeList = inherit_list.get();
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, hence the mutable buffer. Inheritance must be
  // TRUE for the handle list to work.
  if (!CreateProcessW(program->c_str(), command_line.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                      &info)) {
    return std::nullopt;
  }
  UniqueHandle process(info.hProcess);
  CloseHandle(info.hThread);
  // Our copies of the child's ends go now, so the pipe ends when the child does.
  input.reset();
  error.reset();
  output_write.reset();

  ProgramRun run;
  // Reading comes before waiting: a child that fills the pipe stops until somebody reads, and
  // would never end if this side were already waiting for it.
  if (capture_output) run.output = read_all(output_read.get());
  if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) return std::nullopt;
  if (!GetExitCodeProcess(process.get(), &run.exit_code)) return std::nullopt;
  return run;
}

}  // namespace tarvex::engine
