#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.hpp"
#include "engine/games/game_profile.hpp"
#include "engine/tweaks/store/snapshot_engine.hpp"
#include "engine/tweaks/groups/group_id.hpp"
#include "engine/tweaks/host/host.hpp"

namespace tarvex::engine {

// The preset whose boost is running and the groups its activation applied:
// exactly these are restored when it ends.
struct ActiveProfile {
  std::string game;
  std::vector<std::string> groups;
  bool operator==(const ActiveProfile&) const = default;
};

// game-profiles.json: every stored preset by game id (kept in byte order of
// the id), and the active one.
struct ProfileBook {
  std::map<std::string, GameProfile> profiles;
  std::optional<ActiveProfile> active;
  bool operator==(const ProfileBook&) const = default;
};

// Takes the book's lock: one process-wide mutex held across every
// load-change-save of game-profiles.json, the tweak-engine calls of an
// activation or deactivation included; taken through lock_watched, so a
// test can tell a change that waits for it. Lock order: this one first, the
// snapshot store's lock (lock_snapshots) second, never the other way round.
std::unique_lock<std::mutex> profile_book_lock();

// data_root / "Tarvex" / "game-profiles.json". Touches no file.
std::filesystem::path profile_book_path();

// The book in those bytes: missing members read as their defaults, others are
// skipped; a repeated member, a wrong type or text after the object give
// nothing.
std::optional<ProfileBook> parse_profile_book(std::string_view bytes);

// The compact file form: "profiles" in key order, then "active".
std::string profile_book_json(const ProfileBook& book);

// The book in the file, read afresh without the book's lock: the empty book
// when the file is missing or unreadable, the read's error (naming the file)
// when it cannot be read at all. Never writes. What decides by the book
// reads it so.
Result<ProfileBook> read_profile_book();

// read_profile_book for what only shows the book: a file that cannot be read
// shows as the empty book.
ProfileBook load_profile_book();

// Writes the whole book through the atomic writer.
Status save_profile_book(const ProfileBook& book);

// The preset stored under that game id in a fresh load, or nothing.
std::optional<GameProfile> find_game_profile(std::string_view game);

// The preset groups the active preset names, each once, in table order.
std::vector<GroupId> active_profile_groups(const ActiveProfile& active);

// active_profile_groups of a fresh load's active preset; empty without one,
// or when the book cannot be read.
std::vector<GroupId> held_profile_groups();

// Steps on a book the caller loaded and holds under profile_book_lock; the
// caller saves it.

// Empties book.active and restores the groups it recorded, except those in
// `kept` (the ones the user's own switches hold on) and those without a
// snapshot any more. Answers the former active preset.
std::optional<ActiveProfile> take_active_profile(ProfileBook& book, Host& host,
                                                 const std::vector<GroupId>& kept = {});

// Restores the active preset's groups but `kept` (also when it is this
// game's), then applies this game's preset groups that are not applied yet
// and records them as the active preset. Nothing, changing nothing, when no
// preset is stored under that key.
std::optional<ActiveProfile> activate_profile_in(ProfileBook& book, Host& host, std::string_view game,
                                                 const std::vector<GroupId>& kept = {},
                                                 const SwitchedOffFor& switched_off = {});

// Changes, each one load-change-save under profile_book_lock.

// Stores the preset under its id, replacing one stored there; the active
// preset stays as recorded.
Status upsert_game_profile(const GameProfile& profile);

// Stores the preset under its id unless one is stored there, which stays as
// it is and nothing is saved: a default never replaces what the user saved.
Status add_game_profile(const GameProfile& profile);

// Ends the game's preset when it is the active one, restoring its groups but
// `kept`, and removes its stored preset. The book is saved first: when the
// save fails its error is answered and nothing is restored.
Status reset_game_profile(Host& host, std::string_view game, const std::vector<GroupId>& kept = {});

// What activating a game's preset did.
struct PresetStart {
  std::optional<ActiveProfile> active;  // none when nothing was activated
  Status saved;                         // the book's save; success when nothing was to save
};

// activate_profile_in and save. Nothing, changing nothing, when no preset is
// stored for the game or once the quit gate is closed; the read's error,
// changing nothing, when the book cannot be read. When the book cannot
// be saved the start is undone (its groups restored) and the save's error
// answered; the preset it replaced stays ended, as deactivate_profile leaves
// one whose end could not be saved.
PresetStart activate_profile(Host& host, std::string_view game, const std::vector<GroupId>& kept = {},
                             const SwitchedOffFor& switched_off = {});

// What ending the active preset did.
struct PresetEnd {
  std::optional<ActiveProfile> former;  // none when no preset was active
  Status saved;                         // the book's save; success when nothing was to save
};

// Ends the active preset, restoring its groups but `kept`; writes nothing
// when none is active. A book that cannot be read answers the read's error
// and nothing is restored: which preset runs is unknown (`former` is then
// only an end this run could not record). When the book cannot be saved the
// preset still counts as ended for every read of this run (its groups are
// off the machine, so no reconciliation applies them again and no screen
// shows it running), and the next change of the book, this call again
// included, saves the end.
PresetEnd deactivate_profile(Host& host, const std::vector<GroupId>& kept = {});

// deactivate_profile for a stop someone waits on: the end is saved before
// anything is restored. When the book cannot be saved (or read) nothing is
// restored and the error answered; `former` is then only an end this run
// could not record before, whose groups are already off the machine.
PresetEnd end_profile_recorded(Host& host, const std::vector<GroupId>& kept = {});

// What taking switched-off groups out of the active preset did.
struct PresetRelease {
  std::vector<GroupId> held;  // the listed groups the active preset held
  bool emptied = false;       // it holds none of its groups any more
  Status saved;               // the book's read or save: after an error nothing changed
};

// Takes the groups the user switched off out of the active preset's groups,
// so that neither its end nor a reconciliation acts on them for it; the
// stored preset stays as the user set it, and nothing is restored here.
// Nothing once the quit gate is closed (the quit ends the preset). A book
// that cannot be read or saved answers its error, changing nothing.
PresetRelease release_profile_groups(const std::vector<GroupId>& ids);

// Gives groups a release took out back to the active preset, in table order,
// when their revert failed and they stay applied for it. Nothing without an
// active preset or once the quit gate is closed; a book that cannot be read
// or saved answers its error.
Status return_profile_groups(const std::vector<GroupId>& ids);

// Saves the book as it reads once more, so that a change about to end a
// preset answers the book's error before it changes anything when the file
// cannot be replaced (or read). An end this run could not record is recorded
// by it; an absent or unreadable book is left for the change's own save.
Status save_profile_book_again();

// Once a run, at its start: a book naming an active preset none of whose
// groups the snapshot store holds any more names an end the last run put on
// the machine but could not record (its quit restores every group). That
// end is saved now, nothing being put back; when the save fails it counts as
// this run's unrecorded end (see deactivate_profile). `former` is the preset
// so ended. A book or store that cannot be read answers the read's error and
// is tried again by the next call.
PresetEnd settle_last_run_end();

// Forgets what this run remembers of the book, as a process that ended
// would: for tests that play a restart within one process.
void forget_profile_book_memory();

}  // namespace tarvex::engine
