// The replay record: seeded bot games of every mode through the driver, written as the fields
// that carry the rules (score, level, cells, tray, items, life, time, end reason) after every
// move and every end, one JSON line each, so that two builds of the game can be compared byte
// for byte.
#pragma once

#include <string>
#include <vector>

namespace Tilora::Bot {

// `args`: --games N per mode (default 8), --seed S (first seed, default 1), --max-moves N per
// game (default 150), --out FILE (default standard output), --tilora PATH (default
// `defaultBinary`). Returns the exit status: 0 when every game played through.
int RunRecord(const std::vector<std::string>& args, const std::string& defaultBinary);

}  // namespace Tilora::Bot
