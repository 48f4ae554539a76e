/*
 * Applies priority and affinity rules to running game processes and later puts the old values
 * back. A pass first drops kept entries of processes that are gone, then takes each rule to an
 * existing entry or to a fresh application, whose old values join the list. A restore takes the
 * list and writes back only to processes proved to be the same by id and creation time. Both hold
 * the list's lock from start to end. The name and path checks decide which process a rule may
 * reach at all.
 */
#include "engine/games/process_tuning.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "engine/common/quit_gate.hpp"
#include "engine/common/unicode_lower.hpp"
#include "engine/common/utf8.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {
namespace {

// Counted in bytes of UTF-8, with the ".exe" ending included.
constexpr std::size_t k_max_exe_bytes = 260;

struct PriorityWordRow {
  PriorityClass priority;
  std::string_view word;
};

constexpr std::array<PriorityWordRow, 6> k_priority_words{{
    {PriorityClass::Idle, "Idle"},
    {PriorityClass::BelowNormal, "Below normal"},
    {PriorityClass::Normal, "Normal"},
    {PriorityClass::AboveNormal, "Above normal"},
    {PriorityClass::High, "High"},
    {PriorityClass::Realtime, "Realtime"},
}};

// Characters a reader would not see, or that would reorder or break the text
// around them: controls, and the format and separator characters.
bool is_invisible(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
  if (cp == 0x00AD || cp == 0x061C || cp == 0x180E || cp == 0xFEFF) return true;
  if (cp >= 0x200B && cp <= 0x200F) return true;
  if (cp >= 0x2028 && cp <= 0x202E) return true;
  if (cp >= 0x2060 && cp <= 0x206F) return true;
  return cp >= 0xFFF9 && cp <= 0xFFFB;
}

std::string mask_text(std::uint64_t mask) {
  // "0x", at most 16 hex digits and the closing zero take 19 bytes, so the text always fits. A
  // mask of 255 gives "0xff".
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(mask));
  return text;
}

std::string with_pid(std::string_view exe, std::uint32_t pid) {
  return std::string(exe) + " (pid " + std::to_string(pid) + ")";
}

TuningError refused(std::string message) { return TuningError{TuningErrorKind::Refused, std::move(message)}; }

std::string windows_separators(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// The process a rule may tune: one whose image can be read and lies outside
// the Windows folder, where a system program of the same name would live.
std::optional<ProcessIdentity> tunable_identity(Host& host, std::uint32_t pid,
                                                const std::optional<std::string>& windows_folder) {
  // Without the Windows folder no image can be shown to lie outside it, so no process qualifies.
  if (!windows_folder) return std::nullopt;
  std::optional<ProcessIdentity> identity = host.process_identity(pid);
  if (!identity || path_in_folder(identity->image, *windows_folder)) return std::nullopt;
  return identity;
}

// Whether the kept entry's process still runs under its id: yes, no, or
// nothing when it is alive but cannot be told apart.
std::optional<bool> same_process(Host& host, const ProcessOriginal& original) {
  // Asked first because an ended process is a certain no, while a missing identity alone proves
  // nothing.
  if (!host.process_alive(original.pid)) return false;
  const std::optional<ProcessIdentity> identity = host.process_identity(original.pid);
  if (!identity) return std::nullopt;
  return identity->created == original.created;
}

// A kept entry for the rule's executable is the result, and nothing changes;
// otherwise the rule is applied and its originals kept.
std::variant<ProcessOriginal, TuningError> apply_rule_once(Host& host, std::vector<ProcessOriginal>& originals,
                                                           const ProcessRule& rule) {
  const std::string_view exe = trim_white_space(rule.exe);
  for (const ProcessOriginal& original : originals) {
    // The match is by name alone, whatever values the rule asks for. With two rules for game.exe
    // in one pass, the first that succeeds decides and the second gets its entry back.
    if (iequals_ascii(original.exe, exe)) return original;
  }
  std::variant<ProcessOriginal, TuningError> result = apply_rule(host, rule);
  // Only a success is kept, so a rule that failed is tried again on the next pass.
  if (const ProcessOriginal* original = std::get_if<ProcessOriginal>(&result)) originals.push_back(*original);
  return result;
}

}  // namespace

std::string_view priority_word(PriorityClass priority) {
  for (const PriorityWordRow& row : k_priority_words) {
    if (row.priority == priority) return row.word;
  }
  // Reached only for a value without a row in the table.
  return "Normal";
}

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (const char32_t cp : utf8_code_points(text)) {
    switch (cp) {
      // Escaping the backslash itself keeps a written \t apart from a real tab: the first becomes
      // \\t, the second \t.
      case U'\\': out += "\\\\"; break;
      case U'"': out += "\\\""; break;
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (is_invisible(cp)) {
          char escape[16];
          // The largest code point that gets here has four hex digits, so the escape needs nine
          // bytes with its closing zero.
          std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(cp));
          out += escape;
        } else {
          append_code_point(out, cp);
        }
    }
  }
  return out + "\"";
}

bool is_valid_exe_name(std::string_view name) {
  if (name.empty() || name.size() > k_max_exe_bytes) return false;
  if (name.find_first_of("\\/:") != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  // The length test must come first: for "exe" the subtraction would wrap around and substr would
  // throw. ".exe" alone passes.
  return name.size() >= 4 && iequals_ascii(name.substr(name.size() - 4), ".exe");
}

bool path_in_folder(std::string_view path, std::string_view folder) {
  std::string base = unicode_lower(windows_separators(folder));
  while (!base.empty() && base.back() == '\\') base.pop_back();
  // A folder of separators only ends up empty too. Without this test, each path that starts with a
  // separator would count as inside it.
  if (base.empty()) return false;
  const std::string lowered = unicode_lower(windows_separators(path));
  // The separator right after the prefix is what counts. "c:\windows" has ten characters, and
  // "c:\windows.old\game.exe" has a dot at index 10, so it is outside. The length test asks for at
  // least one character after the separator, so the folder is not inside itself.
  return lowered.size() > base.size() + 1 && lowered.compare(0, base.size(), base) == 0 && lowered[base.size()] == '\\';
}

TunedProcesses& process_tuning_originals() {
  static TunedProcesses tuned;
  return tuned;
}

std::variant<ProcessOriginal, TuningError> apply_rule(Host& host, const ProcessRule& rule) {
  const std::string exe(trim_white_space(rule.exe));
  if (!is_valid_exe_name(exe)) {
    return TuningError{TuningErrorKind::InvalidRule, quoted_text(exe) + " is not a bare executable name"};
  }
  // A rule without an affinity passes here, since an empty optional is not equal to 0.
  if (rule.affinity == 0u) return TuningError{TuningErrorKind::InvalidRule, "an affinity mask cannot be empty"};
  // An empty priority equals neither class, so the dereference below has a value.
  if ((rule.priority == PriorityClass::High || rule.priority == PriorityClass::Realtime) && !host.is_elevated()) {
    return TuningError{TuningErrorKind::NeedsAdministrator, "raising " + exe + " to " +
                                                                std::string(priority_word(*rule.priority)) +
                                                                " priority needs administrator rights"};
  }

  std::vector<std::uint32_t> pids = host.process_ids(exe);
  // The loop stops at the first process that qualifies, so sorting makes that the smallest id
  // whatever order the host answers in.
  std::sort(pids.begin(), pids.end());
  const std::optional<std::string> windows_folder = host.windows_folder();
  std::optional<std::uint32_t> pid;
  std::optional<ProcessIdentity> identity;
  for (const std::uint32_t candidate : pids) {
    identity = tunable_identity(host, candidate, windows_folder);
    if (identity) {
      // The identity stays that of this process after the loop; its creation time goes into the
      // entry at the end.
      pid = candidate;
      break;
    }
  }
  // Processes that were found but may not be tuned end here too, so to the caller they look like a
  // game that has not started.
  if (!pid) return TuningError{TuningErrorKind::NotRunning, exe + " is not running"};

  // Both values are read before either is changed, and both are kept even if the rule asks for
  // one. Only a value the rule asks for must be readable; the other may stay empty, and a restore
  // then skips it.
  const std::optional<std::uint64_t> affinity = host.process_affinity(*pid);
  const std::optional<PriorityClass> priority = host.process_priority(*pid);
  if (rule.affinity && !affinity) {
    return refused("cannot read the current affinity of " + with_pid(exe, *pid) + " \u2014 access denied");
  }
  if (rule.priority && !priority) {
    return refused("cannot read the current priority of " + with_pid(exe, *pid) + " \u2014 access denied");
  }
  // Nothing has changed yet if this is refused, so there is nothing to undo.
  if (rule.affinity && !host.set_process_affinity(*pid, *rule.affinity)) {
    return refused("Windows refused affinity " + mask_text(*rule.affinity) + " for " + with_pid(exe, *pid));
  }
  if (rule.priority && !host.set_process_priority(*pid, *rule.priority)) {
    // An error leaves no entry in the list, so no later restore would reach this affinity. The old
    // value is present, because the check above returned early without it.
    if (rule.affinity) (void)host.set_process_affinity(*pid, *affinity);
    return refused("Windows refused " + std::string(priority_word(*rule.priority)) + " priority for " +
                   with_pid(exe, *pid));
  }
  return ProcessOriginal{*pid, exe, affinity, priority, identity->created};
}

std::vector<ProcessOutcome> tune_processes(Host& host, TunedProcesses& tuned, const std::vector<ProcessRule>& rules,
                                           const RulesStillWanted& still_wanted) {
  // Held to the end, so a restore cannot slip in between a change to a process and the keeping of
  // its old values.
  const std::lock_guard lock(tuned.lock);
  // Under the lock the quit path's restore takes: a pass that got it first is
  // restored by it, a later one changes nothing.
  if (quit_gate_closed() || (still_wanted && !still_wanted())) return {};
  // An entry is dropped only for a process known to be gone: one kept by
  // mistake costs a missed tuning, one dropped by mistake would read the
  // tuned values as the originals.
  std::erase_if(tuned.originals,
                [&](const ProcessOriginal& original) { return same_process(host, original) == false; });
  std::vector<ProcessOutcome> outcomes;
  for (const ProcessRule& rule : rules) {
    // Such a rule yields no outcome, so outcomes can be fewer than the rules and must not be
    // matched to them by index.
    if (!rule.priority && !rule.affinity) continue;
    // Waiting stands unless the result below says otherwise; NotRunning leaves it untouched.
    ProcessOutcome outcome{std::string(trim_white_space(rule.exe)), OutcomeKind::Waiting, std::nullopt, std::nullopt};
    const std::variant<ProcessOriginal, TuningError> result = apply_rule_once(host, tuned.originals, rule);
    if (const ProcessOriginal* original = std::get_if<ProcessOriginal>(&result)) {
      // Also the answer for a reused entry, so Tuned does not mean that this pass changed
      // something.
      outcome.kind = OutcomeKind::Tuned;
      outcome.pid = original->pid;
    } else if (const TuningError& error = std::get<TuningError>(result); error.kind != TuningErrorKind::NotRunning) {
      outcome.kind = OutcomeKind::Failed;
      outcome.message = error.message;
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

std::uint64_t restore_originals(Host& host, TunedProcesses& tuned) {
  const std::lock_guard lock(tuned.lock);
  // The list is emptied before the first host call. An entry that is skipped or refused below is
  // therefore not tried again by a later restore.
  const std::vector<ProcessOriginal> originals = std::exchange(tuned.originals, {});
  std::uint64_t restored = 0;
  for (const ProcessOriginal& original : originals) {
    // A process that ended, or an id Windows has given to another process
    // since, gets nothing: the kept values were never its own.
    if (same_process(host, original) != true) continue;
    // A value that was never read counts as done, since there is nothing to put back.
    bool done = original.affinity ? host.set_process_affinity(original.pid, *original.affinity) : true;
    // The call stands left of "&& done" so that the priority is written even when the affinity was
    // refused.
    if (original.priority) done = host.set_process_priority(original.pid, *original.priority) && done;
    if (done) ++restored;
  }
  return restored;
}

std::vector<ProcessOutcome> apply_process_tuning(Host& host, const std::vector<ProcessRule>& rules,
                                                 const RulesStillWanted& still_wanted) {
  return tune_processes(host, process_tuning_originals(), rules, still_wanted);
}

std::uint64_t restore_process_tuning(Host& host) { return restore_originals(host, process_tuning_originals()); }

std::optional<std::string> running_game_exe(Host& host, const std::vector<std::string>& candidates) {
  const std::vector<std::string> names = host.running_process_names();
  if (names.empty()) return std::nullopt;
  for (const std::string& candidate : candidates) {
    // Candidates are not trimmed: " game.exe" is a valid name here but does not match a process
    // called game.exe.
    if (!is_valid_exe_name(candidate)) continue;
    const bool running =
        std::any_of(names.begin(), names.end(), [&](const std::string& name) { return iequals_ascii(name, candidate); });
    if (running) return candidate;
  }
  return std::nullopt;
}

}  // namespace tarvex::engine
