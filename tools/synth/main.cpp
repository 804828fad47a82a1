// Writes the game's music and sound effects as WAV files into the given Resources/ folder.
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/synth/Effects.h"
#include "tools/synth/Music.h"

using Tilora::Synth::Effects;
using Tilora::Synth::Music;
using Tilora::Synth::Wave;

int main(int argc, char** argv) {
  // argc counts the program name, so 2 means exactly one argument; a wrong count exits with 2,
  // distinct from the 1 used for a failed run.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <Resources folder>\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  // Each entry pairs an extensionless path under root with a function, not a finished Wave, so
  // building the table synthesizes nothing.
  const std::vector<std::pair<const char*, std::function<Wave()>>> clips{
      {"Music/Home Screen Music", Music::HomeScreen},
      {"Music/Game Play Music", Music::GamePlay},
      {"Sound/Button Click", Effects::ButtonClick},
      {"Sound/Puzzle Lift", Effects::PuzzleLift},
      {"Sound/Puzzle Drop Success", Effects::PuzzleDropSuccess},
      {"Sound/Puzzle Drop Fail", Effects::PuzzleDropFail},
      {"Sound/Block Delete", Effects::BlockDelete},
      {"Sound/Lose", Effects::Lose},
      {"Sound/Game Over", Effects::GameOver},
      {"Sound/New Record", Effects::NewRecord},
      {"Sound/Clock", Effects::Clock},
      {"Sound/Explosion", Effects::Explosion},
      {"Sound/Rocket", Effects::Rocket},
  };
  try {
    // Clips are made and written one at a time in table order, each Wave being a temporary freed
    // before the next. With root "Res", the Clock entry goes to "Res/Sound/Clock.wav".
    for (const auto& [path, make] : clips) make().WriteWav(root + "/" + path + ".wav");
  } catch (const std::exception& e) {
    // The first exception ends the loop, so later clips are not attempted, while those already
    // written stay.
    std::fprintf(stderr, "synth: %s\n", e.what());
    return 1;
  }
  return 0;
}
