#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/src/dispatch/command_table.hpp"
#include "engine/json/strict_json.hpp"
#include "engine/sim/sim_host.hpp"
#include "engine/sim/sim_timer.hpp"

// Whether what the page reads agrees with the machine and the files: a group
// shown applied has its values on the machine, one shown off has none of the
// program's, a boost shown running is applied, a pause shown is a pause, and
// a command's success says what the files then hold. The page's records are
// read through the command table, as the page asks for them.
namespace tarvex::app::testing {

// The program as the page meets it, the machine as the user had it before
// the program first changed it (what tells the program's values from the
// user's), and the run's timer, whose requests live in the process.
struct PageWorld {
  CommandEnv& env;
  engine::Host& untouched;
  const engine::SimTimer& timer;
};

// A command's answer, which the page shows until it reads again.
struct ShownAnswer {
  std::string command;
  json::Json args;
  json::Json answer;
};

// What the dashboard, games and cleaning screens read now, and the answer
// the page shows beside them, say that the machine and the files do not
// hold, one line each. A record its command refuses (a file it cannot read)
// shows the user that error, and is judged no further. The answer is judged
// as a dashboard record where it is one (a switch answered as done also
// showing the state asked for), and where the command changes the
// assistant's settings, by what assistant.json then holds.
std::vector<std::string> page_disagreements(const PageWorld& world,
                                            const std::optional<ShownAnswer>& answer = std::nullopt);

// What a line says the page shows, without what the machine holds instead
// and without the command whose answer showed it: two lines with the same
// claim are the same disagreement, whatever detail of the machine each names.
std::string disagreement_claim(std::string_view line);

// The lines, each ended by a newline; "" for none.
std::string joined_lines(const std::vector<std::string>& lines);

}  // namespace tarvex::app::testing
