// The soak: seeded bot games of every mode on one data folder, with random pauses, resumes, focus
// losses, kills (end of input) and restarts; after each restart it checks that the game came back
// as the last save left it, that no best score went down, and every move as the bot does.
#pragma once

#include <string>
#include <vector>

namespace Tilora::Bot {

// `args`: --seconds S (default 60), --seed S, --tilora PATH (default `defaultBinary`), --data-dir
// DIR (default a fresh folder). Returns the exit status: 0 when nothing failed.
int RunSoak(const std::vector<std::string>& args, const std::string& defaultBinary);

}  // namespace Tilora::Bot
