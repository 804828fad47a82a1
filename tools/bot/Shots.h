// The README's pictures, made through the driver's `screen`: the home screen and its popups, a
// game of each mode with a piece held and during a clear, the continue offer and its ad, the
// game-over and new-record popups and the interstitial.
#pragma once

#include <string>
#include <vector>

namespace Tilora::Bot {

// `args`: --out DIR (default docs), --tilora PATH. Returns the exit status.
int RunShots(const std::vector<std::string>& args, const std::string& defaultBinary);

}  // namespace Tilora::Bot
