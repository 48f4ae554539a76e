/*
 * Runs the pause and the restore against a simulated host and real files in a temporary folder
 * that APPDATA points to. A table drives most cases: each row arranges services and files,
 * triggers one event, then has the record, the last outcome and the service states compared.
 * Separate tests cover files that are held against reading or replacing, a full pause and restore
 * cycle, the name filter and the strictness of the JSON readers.
 */
#include "engine/cleaner/service_pause.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/common/utf8_path.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/test_support/held_file.hpp"
#include "engine/test_support/scoped_env.hpp"
#include "engine/test_support/temp_dir.hpp"
#include "engine/tweaks/store/snapshot_file.hpp"

namespace tarvex::engine {
namespace {

namespace fs = std::filesystem;
using testing::HeldFile;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;
using Names = std::vector<std::string>;

constexpr SimServiceState Running = SimServiceState::Running;
constexpr SimServiceState Stopped = SimServiceState::Stopped;

// The members are public because the table's arrange lambdas are not members; they get the fixture
// by reference and use host_ directly.
class ServicePause : public ::testing::Test {
 public:
  ServicePause() : appdata_("APPDATA", path_to_utf8(dir_.path())) {}

  // By default a service stops and starts when asked. A later call for the same name sets it anew,
  // which rows use after all_three to change one of the three.
  void service(const std::string& name, SimServiceState state, SimStopOutcome on_stop = SimStopOutcome::Stops,
               SimStartOutcome on_start = SimStartOutcome::Runs) {
    // SimService takes the start behaviour before the stop behaviour, the reverse of this helper's
    // parameters.
    host_.add_service(SimService{name, state, on_start, on_stop});
  }
  void all_three(SimServiceState state) {
    for (std::string_view name : k_pausable_services) service(std::string(name), state);
  }
  // Gives nullopt for a service the host does not have, so a comparison with an expected state
  // fails cleanly.
  std::optional<SimServiceState> state_of(const std::string& name) const {
    const auto found = host_.service(name);
    return found ? std::optional(found->state) : std::nullopt;
  }
  // Raw bytes, or nullopt for no file, so that comparing before with after also covers a file that
  // was absent and still is.
  static std::optional<std::string> file(const fs::path& path) {
    if (!fs::exists(path)) return std::nullopt;
    return read_file(path);
  }
  // ASSERT_TRUE returns from the enclosing function and so needs it to be void. A failure ends
  // this helper only; the calling test goes on.
  static void record(const std::vector<ServiceSnapshot>& entries) { ASSERT_TRUE(save_clean_record(entries).ok()); }

  // dir_ must stay above appdata_: members are initialised in declaration order, and appdata_ is
  // built from the folder's path. Destruction runs in reverse, so appdata_ ends while the folder
  // still exists.
  TempDir dir_;
  ScopedEnv appdata_;
  SimHost host_;
};

using Record = std::vector<ServiceSnapshot>;
const std::optional<Record> k_unchanged = std::nullopt;

// One row of the state table: the machine and files before, one event, the
// record and the last outcome after (nullopt: the file is left unchanged).
struct TransitionRow {
  const char* condition;
  std::function<void(ServicePause&)> arrange;
  bool pause;  // else restore
  // A value is compared with the parsed entries; nullopt compares the file's bytes with those from
  // before the event.
  std::optional<Record> record_after;
  // Checked before record_after: when true, the file must be gone and the nullopt beside it does
  // not mean unchanged.
  bool record_absent_after;
  // A value is checked against both the file and the returned outcome.
  std::optional<ServicesOutcome> last_after;
  // Only the services listed are checked, so an empty list checks none.
  std::vector<std::pair<std::string, SimServiceState>> services_after;
};

class ServicePauseTable : public ServicePause {
 public:
  void run(const TransitionRow& row) {
    // Comes before the two reads below, so a record or an outcome that the row itself writes
    // counts as the state before the event.
    row.arrange(*this);
    const std::optional<std::string> record_before = file(clean_record_path());
    const std::optional<std::string> last_before = file(last_clean_path());
    const ServicesOutcome outcome = row.pause ? pause_services(host_) : restore_services(host_);

    if (row.record_absent_after) {
      EXPECT_FALSE(fs::exists(clean_record_path()));
    } else if (row.record_after) {
      EXPECT_EQ(load_clean_record(), *row.record_after);
    } else {
      EXPECT_EQ(file(clean_record_path()), record_before);
    }
    if (row.last_after) {
      const std::optional<LastClean> last = load_last_clean();
      // Leaves run() when the file is missing or invalid, before the lines below dereference last.
      ASSERT_TRUE(last);
      // Compared as words so that a failure prints readable states.
      EXPECT_EQ(clean_state_word(last->state), clean_state_word(row.last_after->state));
      EXPECT_EQ(last->services, row.last_after->services);
      EXPECT_EQ(last->reason, row.last_after->reason);
      // The time differs from run to run, so only a lower bound is checked; a field left at zero
      // fails it.
      EXPECT_GT(last->at, 1700000000u);
      EXPECT_EQ(outcome, *row.last_after);
    } else {
      EXPECT_EQ(file(last_clean_path()), last_before);
    }
    for (const auto& [name, state] : row.services_after) EXPECT_EQ(state_of(name), state) << name;
  }
  // ::testing::Test leaves TestBody pure virtual. The empty override lets the table test create
  // this fixture by hand.
  void TestBody() override {}
};

// Leaves DiagTrack out, so a row can show that a restore starts recorded services only: DiagTrack
// is down before and stays down.
const Record k_two_paused{{"SysMain", true}, {"WSearch", true}};
const Record k_three_paused{{"SysMain", true}, {"WSearch", true}, {"DiagTrack", true}};

TEST(ServicePauseTransitions, EveryRowOfTheStateTable) {
  const TransitionRow rows[] = {
      {"pause, not elevated",
       [](ServicePause& t) {
         t.all_three(Running);
         // A pending record lets the row show that the refusal leaves the file's bytes alone.
         t.record(k_two_paused);
         t.host_.set_elevated(false);
       },
       true,
       k_unchanged,
       false,
       ServicesOutcome{CleanState::Failed, {}, pause_reasons::pause_needs_admin},
       {{"SysMain", Running}, {"DiagTrack", Running}}},
      {"pause, record pending and a recorded service still down",
       [](ServicePause& t) {
         // SysMain alone is down, so the outcome names it and not WSearch, though the record holds
         // both. The running services stay up because a pending record ends the pause before any
         // stop.
         t.service("SysMain", Stopped);
         t.service("WSearch", Running);
         t.service("DiagTrack", Running);
         t.record(k_two_paused);
       },
       true,
       k_unchanged,
       false,
       ServicesOutcome{CleanState::Cleaned, {"SysMain"}, pause_reasons::still_down},
       {{"WSearch", Running}, {"DiagTrack", Running}}},
      {"pause, nothing of the list running",
       [](ServicePause& t) { t.all_three(Stopped); },
       true,
       std::nullopt,
       true,
       ServicesOutcome{CleanState::Idle, {}, pause_reasons::none_running},
       {}},
      {"pause, nothing running after dropping a record whose services all run",
       [](ServicePause& t) {
         // Spooler is not on the pausable list, but the pause looks at recorded names as they
         // stand. It runs, so the record is dropped; then none of the three runs and the outcome
         // is Idle.
         t.all_three(Stopped);
         t.service("Spooler", Running);
         t.record({{"Spooler", true}});
       },
       true,
       std::nullopt,
       true,
       ServicesOutcome{CleanState::Idle, {}, pause_reasons::none_running},
       {{"Spooler", Running}}},
      {"pause, some running and none stopped",
       [](ServicePause& t) {
         // A refused stop and a hanging one both count as failed. With nothing stopped, the record
         // saved a moment before is deleted again. DiagTrack was already down, so the message does
         // not name it.
         t.service("SysMain", Running, SimStopOutcome::Refuses);
         t.service("WSearch", Running, SimStopOutcome::Hangs);
         t.service("DiagTrack", Stopped);
       },
       true,
       std::nullopt,
       true,
       ServicesOutcome{CleanState::Failed, {}, "could not stop SysMain, WSearch"},
       {{"SysMain", Running}}},
      {"pause, all stopped",
       [](ServicePause& t) { t.all_three(Running); },
       true,
       k_three_paused,
       false,
       ServicesOutcome{CleanState::Cleaned, {"SysMain", "WSearch", "DiagTrack"}, std::nullopt},
       {{"SysMain", Stopped}, {"WSearch", Stopped}, {"DiagTrack", Stopped}}},
      {"pause, some stopped and one refusing",
       [](ServicePause& t) {
         t.service("SysMain", Running);
         t.service("WSearch", Running);
         // Still in the expected record, since that is written before the first stop is tried.
         t.service("DiagTrack", Running, SimStopOutcome::Refuses);
       },
       true,
       k_three_paused,
       false,
       ServicesOutcome{CleanState::Cleaned, {"SysMain", "WSearch"}, "could not stop DiagTrack"},
       {{"DiagTrack", Running}}},
      {"pause, a record whose services all run again is replaced",
       [](ServicePause& t) {
         t.all_three(Running);
         // Replaces the state all_three gave it. SysMain, the only name in the old record, runs,
         // so that record makes way for a new one built from what runs now: SysMain and DiagTrack,
         // without WSearch.
         t.service("WSearch", Stopped);
         t.service("SysMain", Running);
         t.record({{"SysMain", true}});
       },
       true,
       Record{{"SysMain", true}, {"DiagTrack", true}},
       false,
       ServicesOutcome{CleanState::Cleaned, {"SysMain", "DiagTrack"}, std::nullopt},
       {}},
      {"restore, nothing pending",
       [](ServicePause& t) {
         // The three are down but no record names them, so nothing may be started. The earlier
         // outcome stored next gives the row bytes that must survive the restore.
         t.all_three(Stopped);
         (void)record_last_clean(CleanState::Cleaned, {"SysMain"}, std::nullopt);
       },
       false,
       std::nullopt,
       true,
       std::nullopt,
       {{"SysMain", Stopped}}},
      {"restore, not elevated",
       [](ServicePause& t) {
         t.all_three(Stopped);
         t.record(k_two_paused);
         // The rights are tested only once the record is known to hold entries, so the row needs
         // the record above to reach this refusal.
         t.host_.set_elevated(false);
       },
       false,
       k_unchanged,
       false,
       ServicesOutcome{CleanState::Failed, {}, pause_reasons::restore_needs_admin},
       {{"SysMain", Stopped}}},
      {"restore, a start failed",
       [](ServicePause& t) {
         t.service("SysMain", Stopped);
         // This service and the next fail to start in two different ways, and the loop goes on
         // after each. SysMain, started before them, stays up and is listed although the outcome
         // is Failed.
         t.service("WSearch", Stopped, SimStopOutcome::Stops, SimStartOutcome::Refuses);
         t.service("DiagTrack", Stopped, SimStopOutcome::Stops, SimStartOutcome::Hangs);
         t.record(k_three_paused);
       },
       false,
       k_unchanged,
       false,
       ServicesOutcome{CleanState::Failed,
                       {"SysMain"},
                       "could not restart WSearch, DiagTrack — the record is kept for the next launch"},
       {{"SysMain", Running}}},
      {"restore, no start failed",
       [](ServicePause& t) {
         t.all_three(Stopped);
         t.record(k_two_paused);
       },
       false,
       std::nullopt,
       true,
       ServicesOutcome{CleanState::Restored, {"SysMain", "WSearch"}, std::nullopt},
       {{"SysMain", Running}, {"WSearch", Running}, {"DiagTrack", Stopped}}},
      {"restore, running, removed and was_running false entries are passed over",
       [](ServicePause& t) {
         // Each entry is passed over for its own reason: SysMain already runs, the host has no
         // WSearch, and DiagTrack was recorded as not running. None of these is a failure, so the
         // record is removed and the outcome is Restored with no names.
         t.service("SysMain", Running);
         t.service("DiagTrack", Stopped);
         t.record({{"SysMain", true}, {"WSearch", true}, {"DiagTrack", false}});
       },
       false,
       std::nullopt,
       true,
       ServicesOutcome{CleanState::Restored, {}, std::nullopt},
       {{"DiagTrack", Stopped}}},
      {"restore, a hand-written record naming another service",
       [](ServicePause& t) {
         // Spooler and RpcSs fail the name filter and stay down. The lower-case sysmain passes it,
         // and the outcome repeats the record's spelling.
         t.service("Spooler", Stopped);
         t.service("RpcSs", Stopped);
         t.service("sysmain", Stopped);
         t.record({{"Spooler", true}, {"RpcSs", true}, {"sysmain", true}});
       },
       false,
       std::nullopt,
       true,
       ServicesOutcome{CleanState::Restored, {"sysmain"}, std::nullopt},
       {{"Spooler", Stopped}, {"RpcSs", Stopped}, {"sysmain", Running}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.condition);
    // A new fixture for each row brings its own folder and host, so no row sees the files or
    // services of the one before.
    ServicePauseTable table;
    table.run(row);
  }
}

TEST_F(ServicePause, RecordThatCannotBeSavedStopsNothing) {
  all_three(Running);
  // An empty record gives the hold below a file to act on. With no entries pending, the pause
  // passes the check for services still down and gets as far as the save.
  record({});
  const std::optional<std::string> empty_record = file(clean_record_path());
  // The lambda limits the hold to the call: held is destroyed on return, before the file is read
  // back below.
  const ServicesOutcome outcome = [&] {
    // The record can still be read but not replaced, so it is the save that fails, before the
    // first stop.
    const HeldFile held(clean_record_path(), HeldFile::Against::moves);
    return pause_services(host_);
  }();
  EXPECT_EQ(outcome, (ServicesOutcome{CleanState::Failed, {}, pause_reasons::record_not_saved}));
  for (std::string_view name : k_pausable_services) EXPECT_EQ(state_of(std::string(name)), Running) << name;
  EXPECT_EQ(file(clean_record_path()), empty_record);
}

// A record that is there but cannot be read may name services a pause stopped:
// neither a pause nor a restore acts on it or writes over it.
TEST_F(ServicePause, RecordThatCannotBeReadIsKeptAndNothingIsStoppedOrStarted) {
  struct Row {
    const char* condition;
    bool pause;
    ServicesOutcome outcome;
  };
  const Row rows[] = {
      {"pause", true, ServicesOutcome{CleanState::Failed, {}, pause_reasons::record_not_read}},
      {"restore", false, ServicesOutcome{CleanState::Failed, {}, pause_reasons::record_not_read_kept}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.condition);
    // Both rows share one fixture, so the services and the record are set again for each.
    service("SysMain", Stopped);
    service("WSearch", Stopped);
    // Running, so that a wrongly made stop would show; the two stopped services do the same for a
    // wrongly made start.
    service("DiagTrack", Running);
    record({{"SysMain", true}, {"WSearch", true}});
    const std::optional<std::string> bytes = file(clean_record_path());
    const ServicesOutcome outcome = [&] {
      // Blocks reading this time, so both operations must give up at their first look at the
      // record.
      const HeldFile held(clean_record_path(), HeldFile::Against::reads);
      return row.pause ? pause_services(host_) : restore_services(host_);
    }();
    EXPECT_EQ(outcome, row.outcome);
    EXPECT_EQ(file(clean_record_path()), bytes);
    EXPECT_EQ(state_of("SysMain"), Stopped);
    EXPECT_EQ(state_of("WSearch"), Stopped);
    EXPECT_EQ(state_of("DiagTrack"), Running);
  }
  // A folder in the record's place cannot be read either.
  fs::remove(clean_record_path());
  fs::create_directories(clean_record_path());
  EXPECT_EQ(pause_services(host_), (ServicesOutcome{CleanState::Failed, {}, pause_reasons::record_not_read}));
  EXPECT_EQ(state_of("DiagTrack"), Running);
  EXPECT_TRUE(fs::is_directory(clean_record_path()));
}

// Which services a tweak group that is on keeps stopped is unknown while the
// groups' store cannot be read: the restore starts none and keeps its record
// for the next launch.
TEST_F(ServicePause, ARestoreOverAGroupStoreThatCannotBeReadStartsNothingAndKeepsTheRecord) {
  all_three(Stopped);
  record({{"SysMain", true}, {"WSearch", true}, {"DiagTrack", true}});
  const std::optional<std::string> bytes = file(clean_record_path());
  // Must be readable content, since the second restore below reads it once the hold has ended and
  // has to find no group that keeps a service stopped.
  write_file(snapshot_path(), R"({"game_mode":null})");
  const ServicesOutcome outcome = [&] {
    const HeldFile held(snapshot_path(), HeldFile::Against::reads);
    return restore_services(host_);
  }();
  EXPECT_EQ(outcome.state, CleanState::Failed);
  EXPECT_TRUE(outcome.services.empty());
  ASSERT_TRUE(outcome.reason);
  EXPECT_TRUE(outcome.reason->starts_with("no service was started")) << *outcome.reason;
  // The store's own error fills the {} of groups_not_read_kept, so the message names the file
  // concerned.
  EXPECT_NE(outcome.reason->find("tweaks-snapshot.json could not be read"), std::string::npos) << *outcome.reason;
  EXPECT_EQ(file(clean_record_path()), bytes);
  for (std::string_view name : k_pausable_services) EXPECT_EQ(state_of(std::string(name)), Stopped) << name;

  // With the hold gone, the same kept record is enough to start all three; nothing has to be
  // written again in between.
  EXPECT_EQ(restore_services(host_).state, CleanState::Restored);
  for (std::string_view name : k_pausable_services) EXPECT_EQ(state_of(std::string(name)), Running) << name;
}

TEST_F(ServicePause, PauseThenRestoreLeavesTheMachineAsItWas) {
  all_three(Running);
  // Outside the list, so the comparison of the whole machine at the end also shows that other
  // services were left alone.
  service("Spooler", Running);
  // A copy by value, so the changes that follow do not reach it.
  const MachineState before = host_.state();
  ASSERT_EQ(pause_services(host_).state, CleanState::Cleaned);
  EXPECT_TRUE(has_pending_clean_record());
  // Fixes the exact bytes on disk: name before was_running, entries in list order, no spaces.
  EXPECT_EQ(read_file(clean_record_path()),
            R"({"services":[{"name":"SysMain","was_running":true},{"name":"WSearch","was_running":true},)"
            R"({"name":"DiagTrack","was_running":true}]})");
  // A second boost while they are down stops nothing more.
  EXPECT_EQ(pause_services(host_).reason, std::optional<std::string>(pause_reasons::still_down));
  // Goes through the start-up step rather than restore_services, so the check for a pending record
  // is covered as well.
  EXPECT_EQ(resume_paused_services(host_).state, CleanState::Restored);
  EXPECT_EQ(host_.state(), before) << state_difference(before, host_.state());
  EXPECT_FALSE(has_pending_clean_record());
  // Nothing pending: the start-up step writes nothing.
  const std::string last = read_file(last_clean_path());
  // The default outcome, Idle with no names, shows that the call returned before a restore could
  // record anything.
  EXPECT_EQ(resume_paused_services(host_), ServicesOutcome{});
  EXPECT_EQ(read_file(last_clean_path()), last);
}

TEST(ServicePauseNames, OnlyTheThreeInAnyCase) {
  // DiagTrackDiagTr has 15 characters, passes the length limit and is refused by the list;
  // SysMainSysMainSy has 16 and is refused by its length. SysMain2 shows that a matching prefix is
  // not enough.
  const struct {
    const char* name;
    bool pausable;
  } rows[] = {
      {"SysMain", true},  {"sysmain", true}, {"WSEARCH", true}, {"DiagTrack", true},        {"SysMain2", false},
      {"Spooler", false}, {"RpcSs", false},  {"", false},       {"DiagTrackDiagTr", false}, {"SysMainSysMainSy", false},
  };
  for (const auto& row : rows) EXPECT_EQ(may_pause_service(row.name), row.pausable) << row.name;
  // Checks both ends of the array: with fewer names than its declared size, the last element would
  // be an empty view and the second check would fail.
  EXPECT_EQ(k_protected_services.front(), "RpcSs");
  EXPECT_EQ(k_protected_services.back(), "KeyIso");
}

TEST(ServicePauseFiles, StrictReadersGiveTheirDefaults) {
  TempDir dir;
  ScopedEnv appdata("APPDATA", path_to_utf8(dir.path()));
  // The folder is still empty here, so these two cover missing files.
  EXPECT_TRUE(load_clean_record().empty());
  EXPECT_FALSE(load_last_clean());

  const LastClean last{CleanState::Failed, {"SysMain"}, "could not stop SysMain", 1750000000};
  const std::string text = json::write_compact(last_clean_json(last));
  // The keys appear in the order in which last_clean_json sets them.
  EXPECT_EQ(text, R"({"state":"failed","services":["SysMain"],"reason":"could not stop SysMain","at":1750000000})");
  EXPECT_EQ(parse_last_clean(text), last);
  // Shows what the reader tolerates: keys in another order, outer spaces, an unknown key and no
  // reason at all.
  EXPECT_EQ(parse_last_clean(R"( {"at":5,"services":[],"state":"idle","extra":{}} )"),
            (LastClean{CleanState::Idle, {}, std::nullopt, 5}));

  // In order: an unknown state word, no time, a negative time, a fractional one, a number as the
  // reason, a repeated key, a service that is not a string, and a root that is not an object.
  const char* invalid_last[] = {
      R"({"state":"paused","services":[],"reason":null,"at":1})",
      R"({"state":"idle","services":[],"reason":null})",
      R"({"state":"idle","services":[],"reason":null,"at":-1})",
      R"({"state":"idle","services":[],"reason":null,"at":1.5})",
      R"({"state":"idle","services":[],"reason":3,"at":1})",
      R"({"state":"idle","state":"idle","services":[],"at":1})",
      R"({"state":"idle","services":[1],"at":1})",
      "[]",
  };
  for (const char* bytes : invalid_last) EXPECT_FALSE(parse_last_clean(bytes)) << bytes;

  // The unknown key x is ignored, and an entry with was_running false is kept, as it is the
  // restore that passes over such entries.
  EXPECT_EQ(parse_clean_record(R"({"services":[{"was_running":false,"name":"SysMain","x":1}]})"),
            (Record{{"SysMain", false}}));
  // In order: no services, an object in place of the array, an entry without was_running, a number
  // in place of the boolean, a repeated name, and text after the document.
  const char* invalid_record[] = {
      R"({})",
      R"({"services":{}})",
      R"({"services":[{"name":"SysMain"}]})",
      R"({"services":[{"name":"SysMain","was_running":1}]})",
      R"({"services":[{"name":"SysMain","name":"WSearch","was_running":true}]})",
      R"({"services":[]} x)",
  };
  for (const char* bytes : invalid_record) EXPECT_FALSE(parse_clean_record(bytes)) << bytes;

  // A file that can be read but has invalid content counts as no record at all, unlike one whose
  // reading fails.
  write_file(clean_record_path(), R"({"services":[{"name":"SysMain"}]})");
  EXPECT_TRUE(load_clean_record().empty());
  EXPECT_FALSE(has_pending_clean_record());
  write_file(last_clean_path(), R"({"state":"paused","services":[],"at":1})");
  EXPECT_FALSE(load_last_clean());
}

}  // namespace
}  // namespace tarvex::engine
