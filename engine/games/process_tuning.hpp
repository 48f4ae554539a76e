#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

// The priority class as the tuning messages write it ("Above normal").
std::string_view priority_word(PriorityClass priority);

// What to do with the process of one executable. Surrounding white space of
// `exe` is ignored; a field left empty is left alone.
struct ProcessRule {
  std::string exe;
  std::optional<PriorityClass> priority;
  std::optional<std::uint64_t> affinity;
  bool operator==(const ProcessRule&) const = default;
};

// What one process had before its first change, and which process it was:
// Windows reuses ids, so the creation time tells a later process apart.
struct ProcessOriginal {
  std::uint32_t pid = 0;
  std::string exe;  // the rule's, trimmed
  std::optional<std::uint64_t> affinity;
  std::optional<PriorityClass> priority;
  std::uint64_t created = 0;
  bool operator==(const ProcessOriginal&) const = default;
};

enum class OutcomeKind { Tuned, Waiting, Failed };

// One per rule that asks for something.
struct ProcessOutcome {
  std::string exe;  // the rule's, trimmed
  OutcomeKind kind = OutcomeKind::Waiting;
  std::optional<std::uint32_t> pid;      // Tuned only
  std::optional<std::string> message;    // Failed only
  bool operator==(const ProcessOutcome&) const = default;
};

enum class TuningErrorKind { NotRunning, NeedsAdministrator, Refused, InvalidRule };

// Why one rule was not applied, with its English message.
struct TuningError {
  TuningErrorKind kind = TuningErrorKind::Refused;
  std::string message;
  bool operator==(const TuningError&) const = default;
};

// The text in double quotes, with backslash and quote escaped and control,
// format and other invisible characters written as \t, \r, \n, \0 or
// \u{hex}, so a message shows exactly what the rule named.
std::string quoted_text(std::string_view text);

// 1 to 260 bytes, no "\", "/" or ":", no "..", ending in ".exe" in any case.
bool is_valid_exe_name(std::string_view name);

// Whether the path lies below the folder; both in Windows form, "/" read as
// "\", letter case ignored.
bool path_in_folder(std::string_view path, std::string_view folder);

// The values found before the changes of the tuned processes, in the order
// they were tuned. Held only in memory: a process ends with its game anyway.
struct TunedProcesses {
  std::mutex lock;  // held for a whole application or restore, host calls included
  std::vector<ProcessOriginal> originals;
};

// The program's one list.
TunedProcesses& process_tuning_originals();

// One rule against the process it picks: the smallest id among the running
// processes of that name whose image lies outside the Windows folder. The
// first failure ends it; a refused priority after a set affinity puts the
// affinity back first.
std::variant<ProcessOriginal, TuningError> apply_rule(Host& host, const ProcessRule& rule);

// Asked under the tuning lock before anything changes: whether the rules of
// this pass still stand (the boost they belong to has not ended meanwhile).
using RulesStillWanted = std::function<bool()>;

// Drops the kept entries of processes that are gone (or whose id now names
// another process), then applies each rule that asks for something, once per
// process: a rule whose exe has a kept entry reuses it and changes nothing.
// Once the quit gate is closed, or when `still_wanted` answers false, nothing
// is tuned and no outcome is answered; restores still run.
std::vector<ProcessOutcome> tune_processes(Host& host, TunedProcesses& tuned, const std::vector<ProcessRule>& rules,
                                           const RulesStillWanted& still_wanted = {});

// Puts every kept value back on the very process it was read from and empties
// the list; answers how many processes were restored.
std::uint64_t restore_originals(Host& host, TunedProcesses& tuned);

// The same over the program's list.
std::vector<ProcessOutcome> apply_process_tuning(Host& host, const std::vector<ProcessRule>& rules,
                                                 const RulesStillWanted& still_wanted = {});
std::uint64_t restore_process_tuning(Host& host);

// The first candidate, unchanged, that is a bare executable name and the name
// of a running process (ASCII case ignored).
std::optional<std::string> running_game_exe(Host& host, const std::vector<std::string>& candidates);

}  // namespace tarvex::engine
