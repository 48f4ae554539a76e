/*
 * Simulates a Windows host in memory: registry, services, tasks, power schemes, processes and
 * hardware facts live in one SimMachine guarded by a mutex. Helpers ending in _locked expect that
 * mutex to be held already. The host operations ask failing_locked whether they were switched to
 * fail and then apply their own checks, such as elevation or existence; arranging methods such as
 * set_reg and add_service skip both. Changes to the machine end in changed_locked, which rewrites
 * the bound file if open_file gave the host one. MachineState wraps a snapshot, so two moments can
 * be compared, printed and diffed.
 */
#include "engine/sim/sim_host.hpp"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "engine/common/utf8.hpp"
#include "engine/common/utf8_path.hpp"
#include "engine/common/whole_file.hpp"
#include "engine/sim/machines.hpp"
#include "engine/tweaks/host/data_folder.hpp"
#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {
namespace {

// Parses the GUID and prints it again, so different spellings of one GUID become the same text.
// Scheme lookups and the plain string comparisons in delete_power_scheme rely on that one form.
std::optional<std::string> parsed_guid(std::string_view text) {
  const std::optional<Guid> guid = parse_guid(text);
  if (!guid) return std::nullopt;
  return guid_text(*guid);
}

// Works on its own copy, so clearing the serial for a comparison leaves the real machine's counter
// alone.
SimMachine without_serial(SimMachine machine) {
  machine.next_scheme_serial = 0;
  return machine;
}

// Windows keeps a scheme's settings under its own key here and deletes the
// key with the scheme.
constexpr std::string_view k_scheme_settings_key = "SYSTEM\\CurrentControlSet\\Control\\Power\\User\\PowerSchemes";

// Drops, below `key`, every key that holds nothing (after the same pruning
// below it) and that `reference` (the same key elsewhere, or nothing) lacks.
void prune_created_empty_keys(SimRegKey& key, const SimRegKey* reference) {
  // The recursion runs before the emptiness test, so a chain of created keys collapses from the
  // bottom: with A\B new and empty, B goes first, which leaves A empty and lets it go too.
  std::erase_if(key.subkeys, [&](SimRegKey& subkey) {
    // Once a key is missing from the reference, everything below it is compared with nothing and
    // so counts as created.
    const SimRegKey* same = reference ? reference->find_subkey(subkey.name) : nullptr;
    prune_created_empty_keys(subkey, same);
    return same == nullptr && subkey.values.empty() && subkey.subkeys.empty();
  });
}

}  // namespace

// Gives a copy of `actual` to compare with `reference` where leftover empty keys should not count
// as a difference. reg_delete_value can leave such keys behind. Keys the reference also has stay,
// even when empty.
MachineState without_created_empty_keys(const MachineState& actual, const MachineState& reference) {
  SimMachine machine = actual.machine();
  prune_created_empty_keys(machine.hkcu, &reference.machine().hkcu);
  prune_created_empty_keys(machine.hklm, &reference.machine().hklm);
  return MachineState(std::move(machine));
}

// Ignores the serial counter, which duplicate_power_scheme moves forward for good: duplicating a
// scheme and deleting the copy again still compares equal to the state before.
bool MachineState::operator==(const MachineState& other) const {
  return without_serial(machine_) == without_serial(other.machine_);
}

std::ostream& operator<<(std::ostream& out, const MachineState& state) {
  out << "machine {\n";
  for (const std::string& line : machine_lines(state.machine())) out << "  " << line << "\n";
  return out << "}";
}

// Lists lines found just in `expected` with "- " and those found just in `actual` with "+ "; equal
// line lists give an empty text. A changed value therefore shows up as one line of each kind.
std::string state_difference(const MachineState& expected, const MachineState& actual) {
  const std::vector<std::string> a = machine_lines(expected.machine());
  const std::vector<std::string> b = machine_lines(actual.machine());
  std::vector<std::string> only_a, only_b;
  // set_difference needs both lists sorted, so this depends on the order machine_lines delivers.
  // Repeats are counted: a line held twice on one side and once on the other is reported once.
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only_a));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only_b));
  std::string out;
  for (const std::string& line : only_a) out += "- " + line + "\n";
  for (const std::string& line : only_b) out += "+ " + line + "\n";
  return out;
}

SimHost::SimHost() = default;

// No lock is taken, since no other thread can know the object during construction. Normalising
// here means a machine from JSON or a test starts with sorted processes and filled-in affinities.
SimHost::SimHost(SimMachine machine) : machine_(std::move(machine)) { normalise_locked(); }

// Leaves file_ empty on purpose of ownership: two hosts bound to one file would overwrite each
// other's saves. The switched failures are copied along with the machine.
SimHost::SimHost(const SimHost& other) {
  const std::lock_guard lock(other.machine_mutex_);
  machine_ = other.machine_;
  failing_ = other.failing_;
}

// Keeps this host's own file binding and saves the copied machine there. The self-check comes
// first because locking the same mutex twice would not work.
SimHost& SimHost::operator=(const SimHost& other) {
  if (this == &other) return *this;
  // scoped_lock takes both mutexes with deadlock avoidance, so two threads assigning a to b and b
  // to a cannot block each other.
  std::scoped_lock lock(machine_mutex_, other.machine_mutex_);
  machine_ = other.machine_;
  failing_ = other.failing_;
  changed_locked();
  return *this;
}

SimHost::SimHost(SimHost&& other) noexcept {
  const std::lock_guard lock(other.machine_mutex_);
  machine_ = std::move(other.machine_);
  failing_ = std::move(other.failing_);
  file_ = std::move(other.file_);
  // A moved-from optional still holds a value, so it is reset explicitly. Otherwise the old host
  // would go on writing to the file that now belongs to this one.
  other.file_.reset();
}

// Takes over the other host's file together with its machine, unlike copy assignment, which keeps
// its own. Nothing is saved here, because the contents and the binding move as a pair.
SimHost& SimHost::operator=(SimHost&& other) noexcept {
  if (this == &other) return *this;
  std::scoped_lock lock(machine_mutex_, other.machine_mutex_);
  machine_ = std::move(other.machine_);
  failing_ = std::move(other.failing_);
  file_ = std::move(other.file_);
  other.file_.reset();
  return *this;
}

// Parsed once per process; a description that does not parse is a build
// fault that SimMachines.EmbeddedMachinesParse reports with its reason.
SimHost SimHost::desktop() {
  // value() throws if the description does not parse. The static keeps the parsed machine, and
  // each call copies it, so changes to one host never reach the next.
  static const SimMachine machine = parse_machine(desktop_machine_json()).value();
  return SimHost(machine);
}

SimHost SimHost::laptop() {
  static const SimMachine machine = parse_machine(laptop_machine_json()).value();
  return SimHost(machine);
}

std::optional<SimHost> SimHost::from_json(std::string_view text) {
  std::optional<SimMachine> machine = machine_from_json(text);
  if (!machine) return std::nullopt;
  return SimHost(std::move(*machine));
}

// Binds a host to `path`. A missing file, or one whose text does not parse, yields a copy of
// `fallback` that is written to the path at once; a file that parses is loaded and not rewritten;
// one that cannot be read gives an error and stays untouched.
Result<SimHost> SimHost::open_file(const std::filesystem::path& path, const SimHost& fallback) {
  std::optional<SimHost> loaded;
  std::error_code code;
  if (std::filesystem::status(path, code).type() != std::filesystem::file_type::not_found) {
    // Through the non-blocking reader, so a FIFO in the file's place cannot
    // hold the start; a file that cannot be read, or is past the cap, may
    // hold a valid machine, and with it the key of the stored assistant key,
    // so it stays as it is.
    Result<std::string> bytes = read_file_bytes(path, k_max_machine_file_bytes);
    if (!bytes) return Error{sanitize_utf8(path_to_utf8(path.filename())) + " could not be read: " + bytes.error()};
    loaded = from_json(*bytes);
  }
  const bool use_fallback = !loaded;
  // Copying the fallback leaves its own file binding behind, so the new host gets just the one set
  // below.
  SimHost host = use_fallback ? SimHost(fallback) : std::move(*loaded);
  {
    const std::lock_guard lock(host.machine_mutex_);
    host.file_ = path;
    if (use_fallback) host.changed_locked();
  }
  // Moving the host out carries file_ along; a copy would hand the caller a host that no longer
  // saves.
  return host;
}

std::optional<std::filesystem::path> SimHost::file_path() const {
  const std::lock_guard lock(machine_mutex_);
  return file_;
}

std::string SimHost::to_json() const {
  const std::lock_guard lock(machine_mutex_);
  return machine_to_json(machine_);
}

MachineState SimHost::state() const {
  const std::lock_guard lock(machine_mutex_);
  return MachineState(machine_);
}

// Returns a copy taken under the lock, so the caller can read it at leisure while other threads
// change the host.
SimMachine SimHost::machine() const {
  const std::lock_guard lock(machine_mutex_);
  return machine_;
}

void SimHost::set_elevated(bool elevated) {
  const std::lock_guard lock(machine_mutex_);
  machine_.elevated = elevated;
  changed_locked();
}

// Switches one operation to fail, or back, by its method name, for example "reg_read". The name is
// not checked: a misspelt one is stored and affects nothing. The switches are kept beside the
// machine, so state() does not contain them and nothing is saved.
void SimHost::set_failing(std::string_view operation, bool failing) {
  const std::lock_guard lock(machine_mutex_);
  if (failing) {
    failing_.emplace(operation);
  } else if (const auto it = failing_.find(operation); it != failing_.end()) {
    failing_.erase(it);
  }
}

bool SimHost::failing_locked(std::string_view operation) const { return failing_.find(operation) != failing_.end(); }

// Saving is best effort: the machine in memory stays the truth, and a test
// that reads the file sees the last write that succeeded.
void SimHost::changed_locked() {
  // Runs under the caller's lock, so the whole-file writes happen in the same order as the changes
  // they record.
  if (file_) (void)write_atomic(*file_, machine_to_json(machine_));
}

// Restores two rules after processes were added or edited: they are ordered by pid, and none keeps
// an affinity of 0, which stands for "not stated" and becomes the mask of all processors. With 8
// logical processors that is 0xFF. Masks already set stay as they are, even if the CPU description
// has changed since.
void SimHost::normalise_locked() {
  std::sort(machine_.processes.begin(), machine_.processes.end(),
            [](const SimProcess& a, const SimProcess& b) { return a.pid < b.pid; });
  const std::uint64_t all = system_affinity_locked();
  for (SimProcess& p : machine_.processes) {
    if (p.affinity == 0) p.affinity = all;
  }
}

// Lets a caller edit any part of the machine as one step, followed by one save. `edit` runs with
// the mutex held, so it must work on the machine it is given and not call back into this host.
void SimHost::arrange(const std::function<void(SimMachine&)>& edit) {
  const std::lock_guard lock(machine_mutex_);
  edit(machine_);
  normalise_locked();
  changed_locked();
}

// Stores the type and bytes exactly as given, without encoding, so a test can set up data that
// reg_write would not produce. Neither elevation nor a switched failure matters here.
void SimHost::set_reg_raw(Hive hive, std::string_view path, std::string_view name, std::uint32_t type,
                          std::string_view bytes) {
  const std::lock_guard lock(machine_mutex_);
  SimRegKey* key = machine_.create_key(hive, path);
  if (!key) return;
  const std::string lower = ascii_lower(name);
  auto it = key->values.find(lower);
  // Values are keyed by lower-case name, while the entry keeps the spelling of its first write:
  // setting "Foo" and then "FOO" leaves one value, still named "Foo", with the newer data.
  if (it == key->values.end()) it = key->values.emplace(lower, SimRegEntry{sanitize_utf8(name), {}}).first;
  it->second.data = RegData{type, std::string(bytes)};
  changed_locked();
}

// Holds no lock itself, because set_reg_raw takes the mutex.
void SimHost::set_reg(Hive hive, std::string_view path, std::string_view name, const RegValue& value) {
  const RegData data = encode_reg_value(value);
  set_reg_raw(hive, path, name, data.type, data.bytes);
}

// Returns the stored type and bytes undecoded and ignores a failure switched on for reg_read, so a
// test can look at the registry while reads are failing.
std::optional<RegData> SimHost::reg_raw(Hive hive, std::string_view path, std::string_view name) const {
  const std::lock_guard lock(machine_mutex_);
  const SimRegKey* key = machine_.find_key(hive, path);
  if (!key) return std::nullopt;
  const auto it = key->values.find(ascii_lower(name));
  if (it == key->values.end()) return std::nullopt;
  return it->second.data;
}

bool SimHost::reg_key_exists(Hive hive, std::string_view path) const {
  const std::lock_guard lock(machine_mutex_);
  return machine_.find_key(hive, path) != nullptr;
}

void SimHost::create_reg_key(Hive hive, std::string_view path) {
  const std::lock_guard lock(machine_mutex_);
  if (machine_.create_key(hive, path)) changed_locked();
}

void SimHost::remove_reg_key(Hive hive, std::string_view path) {
  const std::lock_guard lock(machine_mutex_);
  const auto parts = split_reg_path(path);
  // An empty path means the hive's root, which has no parent to be removed from, so it is left
  // alone.
  if (!parts || parts->empty()) return;
  SimRegKey* parent = &machine_.root(hive);
  // Stops one component short: for A\B\C the walk ends at B, and C is then removed from it with
  // everything below. A missing step on the way means there is nothing to remove.
  for (std::size_t i = 0; i + 1 < parts->size(); ++i) {
    parent = parent->find_subkey((*parts)[i]);
    if (!parent) return;
  }
  if (parent->remove_subkey(parts->back())) changed_locked();
}

// A service of the same name is replaced as a whole, state and outcomes included, so names stay
// unique.
void SimHost::add_service(SimService service) {
  const std::lock_guard lock(machine_mutex_);
  if (SimService* existing = machine_.find_service(service.name)) {
    *existing = std::move(service);
  } else {
    machine_.services.push_back(std::move(service));
  }
  changed_locked();
}

void SimHost::remove_service(std::string_view name) {
  const std::lock_guard lock(machine_mutex_);
  const auto it = std::find_if(machine_.services.begin(), machine_.services.end(),
                               [&](const SimService& s) { return iequals_ascii(s.name, name); });
  if (it == machine_.services.end()) return;
  machine_.services.erase(it);
  changed_locked();
}

std::optional<SimService> SimHost::service(std::string_view name) const {
  const std::lock_guard lock(machine_mutex_);
  for (const SimService& s : machine_.services) {
    if (iequals_ascii(s.name, name)) return s;
  }
  return std::nullopt;
}

// For a known path this changes the enabled flag and keeps the stored spelling of the path.
void SimHost::add_task(std::string_view path, bool enabled) {
  const std::lock_guard lock(machine_mutex_);
  if (SimTask* existing = machine_.find_task(path)) {
    existing->enabled = enabled;
  } else {
    machine_.tasks.push_back(SimTask{std::string(path), enabled});
  }
  changed_locked();
}

void SimHost::remove_task(std::string_view path) {
  const std::lock_guard lock(machine_mutex_);
  const auto it = std::find_if(machine_.tasks.begin(), machine_.tasks.end(),
                               [&](const SimTask& t) { return iequals_ascii(t.path, path); });
  if (it == machine_.tasks.end()) return;
  machine_.tasks.erase(it);
  changed_locked();
}

// A text that is not a GUID is ignored. For a scheme that exists already the name is replaced,
// also by "no name" when none is passed.
void SimHost::add_power_scheme(std::string_view guid, std::optional<std::string> name) {
  const std::optional<std::string> text = parsed_guid(guid);
  if (!text) return;
  const std::lock_guard lock(machine_mutex_);
  if (SimPowerScheme* existing = machine_.find_scheme(*text)) {
    existing->name = std::move(name);
  } else {
    machine_.power_schemes.push_back(SimPowerScheme{*text, std::move(name)});
  }
  changed_locked();
}

void SimHost::add_process(SimProcess process) {
  const std::lock_guard lock(machine_mutex_);
  if (SimProcess* existing = machine_.find_process(process.pid)) {
    *existing = std::move(process);
  } else {
    machine_.processes.push_back(std::move(process));
  }
  // Needed on both branches: an appended process may be out of pid order, and a replaced one may
  // arrive with affinity 0.
  normalise_locked();
  changed_locked();
}

void SimHost::remove_process(std::uint32_t pid) {
  const std::lock_guard lock(machine_mutex_);
  const auto it = std::find_if(machine_.processes.begin(), machine_.processes.end(),
                               [&](const SimProcess& p) { return p.pid == pid; });
  if (it == machine_.processes.end()) return;
  // Erasing keeps the remaining processes in pid order, so no normalising is needed.
  machine_.processes.erase(it);
  changed_locked();
}

std::optional<SimProcess> SimHost::process(std::uint32_t pid) const {
  const std::lock_guard lock(machine_mutex_);
  for (const SimProcess& p : machine_.processes) {
    if (p.pid == pid) return p;
  }
  return std::nullopt;
}

// Keeps the order given; physical_disks sorts its own copy for each answer.
void SimHost::set_disks(std::vector<DiskInfo> disks) {
  const std::lock_guard lock(machine_mutex_);
  machine_.disks = std::move(disks);
  changed_locked();
}

void SimHost::set_battery(bool present) {
  const std::lock_guard lock(machine_mutex_);
  machine_.battery = present;
  changed_locked();
}

// Also changes which masks set_process_affinity accepts, since system_affinity_locked derives its
// mask from this. Affinities that processes already have are not adjusted.
void SimHost::set_cpu(std::optional<SimCpu> cpu) {
  const std::lock_guard lock(machine_mutex_);
  machine_.cpu = std::move(cpu);
  changed_locked();
}

void SimHost::set_memory_mb(std::optional<std::uint64_t> megabytes) {
  const std::lock_guard lock(machine_mutex_);
  machine_.memory_mb = megabytes;
  changed_locked();
}

// A switched failure reads as "not elevated". That touches this answer alone: the other operations
// check the machine's own flag directly.
bool SimHost::is_elevated() {
  const std::lock_guard lock(machine_mutex_);
  return !failing_locked("is_elevated") && machine_.elevated;
}

// A switched failure, a missing key and a missing value all give nothing, so the caller cannot
// tell them apart.
std::optional<RegValue> SimHost::reg_read(Hive hive, std::string_view path, std::string_view name) {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("reg_read")) return std::nullopt;
  const SimRegKey* key = machine_.find_key(hive, path);
  if (!key) return std::nullopt;
  const auto it = key->values.find(ascii_lower(name));
  if (it == key->values.end()) return std::nullopt;
  return decode_reg_data(it->second.data.type, it->second.data.bytes);
}

bool SimHost::reg_write(Hive hive, std::string_view path, std::string_view name, const RegValue& value) {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("reg_write")) return false;
  // Writing below HKLM needs elevation, HKCU does not. The check stands before create_key, so a
  // refused write leaves no new keys behind.
  if (hive == Hive::Hklm && !machine_.elevated) return false;
  SimRegKey* key = machine_.create_key(hive, path);
  if (!key) return false;
  const std::string lower = ascii_lower(name);
  auto it = key->values.find(lower);
  if (it == key->values.end()) it = key->values.emplace(lower, SimRegEntry{sanitize_utf8(name), {}}).first;
  it->second.data = encode_reg_value(value);
  changed_locked();
  return true;
}

// Opens the key by creating it. Deleting from a key that does not exist therefore returns false
// and still leaves an empty key, which without_created_empty_keys can take out of a comparison.
bool SimHost::reg_delete_value(Hive hive, std::string_view path, std::string_view name) {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("reg_delete_value")) return false;
  if (hive == Hive::Hklm && !machine_.elevated) return false;
  const bool existed = machine_.find_key(hive, path) != nullptr;
  SimRegKey* key = machine_.create_key(hive, path);
  if (!key) return false;
  const bool erased = key->values.erase(ascii_lower(name)) > 0;
  // A newly created key is a change worth saving even when no value was erased.
  if (erased || !existed) changed_locked();
  return erased;
}

std::vector<std::string> SimHost::reg_subkeys(Hive hive, std::string_view path) {
  const std::lock_guard lock(machine_mutex_);
  std::vector<std::string> names;
  if (failing_locked("reg_subkeys")) return names;
  const SimRegKey* key = machine_.find_key(hive, path);
  if (!key) return names;
  for (const SimRegKey& sub : key->subkeys) names.push_back(sub.name);
  return names;
}

std::vector<DiskInfo> SimHost::physical_disks() {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("physical_disks")) return {};
  std::vector<DiskInfo> disks = machine_.disks;
  sort_disks(disks);
  return disks;
}

std::optional<std::string> SimHost::active_power_scheme() {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("active_power_scheme")) return std::nullopt;
  return machine_.active_scheme;
}

// Succeeds for a scheme the machine has, without asking for elevation. An unknown or malformed
// GUID leaves the active scheme as it was.
bool SimHost::set_active_power_scheme(std::string_view guid) {
  const std::lock_guard lock(machine_mutex_);
  const std::optional<std::string> text = parsed_guid(guid);
  if (!text || failing_locked("set_active_power_scheme")) return false;
  if (!machine_.find_scheme(*text)) return false;
  machine_.active_scheme = *text;
  changed_locked();
  return true;
}

std::vector<PowerScheme> SimHost::power_schemes() {
  const std::lock_guard lock(machine_mutex_);
  std::vector<PowerScheme> schemes;
  if (failing_locked("power_schemes")) return schemes;
  // A scheme without a name is reported with an empty one.
  for (const SimPowerScheme& s : machine_.power_schemes) schemes.push_back(PowerScheme{s.guid, s.name.value_or("")});
  return schemes;
}

// Adds a copy under a generated GUID and returns that GUID. The numbering is predictable, so tests
// that repeat the same steps from the same machine get the same GUIDs.
std::optional<std::string> SimHost::duplicate_power_scheme(std::string_view source_guid) {
  const std::lock_guard lock(machine_mutex_);
  const std::optional<std::string> text = parsed_guid(source_guid);
  if (!text || failing_locked("duplicate_power_scheme")) return std::nullopt;
  const SimPowerScheme* source = machine_.find_scheme(*text);
  if (!source) return std::nullopt;
  // Copied out before push_back, which may reallocate the list and leave `source` dangling.
  const std::optional<std::string> name = source->name;
  std::string copy;
  do {
    char buffer[40];
    // The serial fills the last 12 hex digits: 26 ends in 00000000001a. Masking to 48 bits keeps
    // it at 12 digits, so the text is 36 characters and fits the buffer with its terminator.
    std::snprintf(buffer, sizeof buffer, "5a1c0000-0000-4000-8000-%012llx",
                  static_cast<unsigned long long>(machine_.next_scheme_serial & 0xFFFFFFFFFFFFull));
    copy = buffer;
    // Moves on even when the GUID is taken, so the loop tries the next number, and a number once
    // used is not handed out again after its scheme is deleted.
    ++machine_.next_scheme_serial;
  } while (machine_.find_scheme(copy));
  machine_.power_schemes.push_back(SimPowerScheme{copy, name});
  changed_locked();
  return copy;
}

bool SimHost::rename_power_scheme(std::string_view guid, std::string_view name) {
  const std::lock_guard lock(machine_mutex_);
  const std::optional<std::string> text = parsed_guid(guid);
  if (!text || failing_locked("rename_power_scheme")) return false;
  SimPowerScheme* scheme = machine_.find_scheme(*text);
  if (!scheme) return false;
  scheme->name = sanitize_utf8(name);
  changed_locked();
  return true;
}

bool SimHost::delete_power_scheme(std::string_view guid) {
  const std::lock_guard lock(machine_mutex_);
  const std::optional<std::string> text = parsed_guid(guid);
  if (!text || failing_locked("delete_power_scheme")) return false;
  if (machine_.active_scheme == *text) return false;  // Windows refuses to delete the active scheme
  const auto it = std::find_if(machine_.power_schemes.begin(), machine_.power_schemes.end(),
                               [&](const SimPowerScheme& s) { return s.guid == *text; });
  if (it == machine_.power_schemes.end()) return false;
  machine_.power_schemes.erase(it);
  // A scheme may have no settings key, so the outcome is not checked. The save below covers both
  // removals.
  if (SimRegKey* settings = machine_.find_key(Hive::Hklm, k_scheme_settings_key)) settings->remove_subkey(*text);
  changed_locked();
  return true;
}

bool SimHost::has_battery() {
  const std::lock_guard lock(machine_mutex_);
  return !failing_locked("has_battery") && machine_.battery;
}

// Nothing means unknown service or switched failure. Paused and both pending states count as not
// running.
std::optional<bool> SimHost::service_running(std::string_view name) {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("service_running")) return std::nullopt;
  const SimService* service = machine_.find_service(name);
  if (!service) return std::nullopt;
  return service->state == SimServiceState::Running;
}

// Follows the Windows sequence: ControlService, then the wait for STOPPED.
bool SimHost::stop_service(std::string_view name) {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("stop_service")) return false;
  SimService* service = machine_.find_service(name);
  if (!service || !machine_.elevated) return false;
  // A stop is accepted in the states Running and Paused, unless the service is set to refuse it.
  const bool accepts_stop = service->on_stop != SimStopOutcome::Refuses &&
                            (service->state == SimServiceState::Running || service->state == SimServiceState::Paused);
  // Stopping a service that is already stopped counts as success; a refused stop or a pending
  // state does not.
  if (!accepts_stop) return service->state == SimServiceState::Stopped;
  // A hanging service stays in StopPending, so the call returns false although the state has
  // changed and is saved.
  service->state = service->on_stop == SimStopOutcome::Hangs ? SimServiceState::StopPending : SimServiceState::Stopped;
  changed_locked();
  return service->state == SimServiceState::Stopped;
}

// Follows the Windows sequence: wait out a pending stop, StartService, then
// the wait for RUNNING, which a service that stops again ends early.
bool SimHost::start_service(std::string_view name) {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("start_service")) return false;
  SimService* service = machine_.find_service(name);
  if (!service) return false;
  // A pending stop that does not hang finishes here. This comes before the elevation check, so the
  // service ends up Stopped even if the start itself is then refused.
  if (service->state == SimServiceState::StopPending) {
    if (service->on_stop == SimStopOutcome::Hangs) return false;
    service->state = SimServiceState::Stopped;
    changed_locked();
  }
  if (!machine_.elevated) return false;
  // A service that is already running counts as started. One that is paused, start-pending or set
  // to refuse gives false and keeps its state.
  if (service->state != SimServiceState::Stopped || service->on_start == SimStartOutcome::Refuses) {
    return service->state == SimServiceState::Running;
  }
  switch (service->on_start) {
    case SimStartOutcome::Runs: service->state = SimServiceState::Running; break;
    case SimStartOutcome::StopsAgain: service->state = SimServiceState::Stopped; break;
    case SimStartOutcome::Hangs: service->state = SimServiceState::StartPending; break;
    case SimStartOutcome::Refuses: break;
  }
  changed_locked();
  return service->state == SimServiceState::Running;
}

std::optional<bool> SimHost::task_enabled(std::string_view path) {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("task_enabled")) return std::nullopt;
  const SimTask* task = machine_.find_task(path);
  if (!task) return std::nullopt;
  return task->enabled;
}

bool SimHost::set_task_enabled(std::string_view path, bool enabled) {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("set_task_enabled") || !machine_.elevated) return false;
  SimTask* task = machine_.find_task(path);
  if (!task) return false;
  task->enabled = enabled;
  changed_locked();
  return true;
}

std::vector<std::uint32_t> SimHost::process_ids(std::string_view exe_name) {
  const std::lock_guard lock(machine_mutex_);
  std::vector<std::uint32_t> ids;
  if (failing_locked("process_ids")) return ids;
  for (const SimProcess& p : machine_.processes) {
    if (iequals_ascii(p.exe, exe_name)) ids.push_back(p.pid);
  }
  // Sorted here as well, so the ascending order of the answer does not depend on how the machine
  // stores its processes.
  std::sort(ids.begin(), ids.end());
  return ids;
}

bool SimHost::process_alive(std::uint32_t pid) {
  const std::lock_guard lock(machine_mutex_);
  return !failing_locked("process_alive") && machine_.find_process(pid) != nullptr;
}

// A protected process gives nothing, just like a missing one, although process_alive still reports
// it.
std::optional<std::uint64_t> SimHost::process_affinity(std::uint32_t pid) {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("process_affinity")) return std::nullopt;
  const SimProcess* p = machine_.find_process(pid);
  if (!p || p->is_protected) return std::nullopt;
  return p->affinity;
}

// The checks run from process to mask: it must exist, be unprotected and be one the caller may
// change. With 8 logical processors the allowed bits are 0xFF, so 0x0F is accepted and 0x100
// refused.
bool SimHost::set_process_affinity(std::uint32_t pid, std::uint64_t mask) {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("set_process_affinity")) return false;
  SimProcess* p = machine_.find_process(pid);
  if (!p || p->is_protected) return false;
  if (!may_change_locked(*p)) return false;
  // SetProcessAffinityMask refuses an empty mask and processors the system lacks.
  if (mask == 0 || (mask & ~system_affinity_locked()) != 0) return false;
  p->affinity = mask;
  changed_locked();
  return true;
}

std::optional<PriorityClass> SimHost::process_priority(std::uint32_t pid) {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("process_priority")) return std::nullopt;
  const SimProcess* p = machine_.find_process(pid);
  if (!p || p->is_protected) return std::nullopt;
  return p->priority;
}

// Follows the same process checks as set_process_affinity; the priority itself is taken as given.
bool SimHost::set_process_priority(std::uint32_t pid, PriorityClass priority) {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("set_process_priority")) return false;
  SimProcess* p = machine_.find_process(pid);
  if (!p || p->is_protected) return false;
  if (!may_change_locked(*p)) return false;
  p->priority = priority;
  changed_locked();
  return true;
}

// Without elevation, a process can be changed if it is the caller's own or marked as a user
// process. Protection is checked separately by the callers.
bool SimHost::may_change_locked(const SimProcess& process) const {
  return machine_.elevated || process.pid == machine_.self_pid || process.user;
}

// Tries the machine's CPU description first, passed as a WMI row that holds just the fields that
// are set. If there is none, or the row yields no result, the answer comes from the simulated
// registry.
std::optional<CpuInfo> SimHost::cpu_info_locked() const {
  if (machine_.cpu) {
    WmiRow row;
    const SimCpu& cpu = *machine_.cpu;
    if (cpu.name) row.emplace_back("Name", *cpu.name);
    if (cpu.manufacturer) row.emplace_back("Manufacturer", *cpu.manufacturer);
    if (cpu.cores) row.emplace_back("NumberOfCores", *cpu.cores);
    if (cpu.logical_processors) row.emplace_back("NumberOfLogicalProcessors", *cpu.logical_processors);
    if (std::optional<CpuInfo> info = cpu_info_from_wmi(row)) return info;
  }
  // Reads the registry directly, because reg_read would take the mutex already held here and would
  // obey its own failure switch.
  const auto read = [&](std::string_view name) -> std::optional<RegValue> {
    const SimRegKey* key = machine_.find_key(Hive::Hklm, k_cpu0_registry_path);
    if (!key) return std::nullopt;
    const auto it = key->values.find(ascii_lower(name));
    if (it == key->values.end()) return std::nullopt;
    return decode_reg_data(it->second.data.type, it->second.data.bytes);
  };
  std::vector<std::string> subkeys;
  if (const SimRegKey* key = machine_.find_key(Hive::Hklm, k_cpu_registry_path)) {
    for (const SimRegKey& sub : key->subkeys) subkeys.push_back(sub.name);
  }
  return cpu_info_from_registry(read("ProcessorNameString"), read("VendorIdentifier"), subkeys);
}

// Sets one bit per logical processor: 8 gives (1 << 8) - 1 = 0xFF. An unknown count allows all 64
// bits, and so does 64 or more, where the shift would be undefined. Using cpu_info_locked keeps a
// failure switched on for cpu_info from changing which masks are valid.
std::uint64_t SimHost::system_affinity_locked() const {
  const std::optional<CpuInfo> cpu = cpu_info_locked();
  if (!cpu || !cpu->logical_processors || *cpu->logical_processors >= 64) return ~std::uint64_t{0};
  return (std::uint64_t{1} << *cpu->logical_processors) - 1;
}

std::optional<CpuInfo> SimHost::cpu_info() {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("cpu_info")) return std::nullopt;
  return cpu_info_locked();
}

std::optional<std::uint64_t> SimHost::total_memory_mb() {
  const std::lock_guard lock(machine_mutex_);
  // A size of 0 counts as unknown. An empty optional does not equal 0 and passes this test, but
  // returns as nothing below.
  if (failing_locked("total_memory_mb") || machine_.memory_mb == 0u) return std::nullopt;
  return machine_.memory_mb;
}

std::vector<std::string> SimHost::running_process_names() {
  const std::lock_guard lock(machine_mutex_);
  std::vector<std::string> names;
  if (failing_locked("running_process_names")) return names;
  // One entry per process, so a program running three times is listed three times.
  for (const SimProcess& p : machine_.processes) names.push_back(p.exe);
  return names;
}

// Answers for protected processes too, unlike the affinity and priority queries. A process without
// an image path has no identity to give.
std::optional<ProcessIdentity> SimHost::process_identity(std::uint32_t pid) {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("process_identity")) return std::nullopt;
  const SimProcess* p = machine_.find_process(pid);
  if (!p || p->image.empty()) return std::nullopt;
  return ProcessIdentity{p->image, p->created};
}

std::optional<std::string> SimHost::windows_folder() {
  const std::lock_guard lock(machine_mutex_);
  if (failing_locked("windows_folder") || machine_.windows_folder.empty()) return std::nullopt;
  return machine_.windows_folder;
}

}  // namespace tarvex::engine
