// Fuzz target: the headless driver's command parser. Any bytes as a script: each line runs
// through the driver of a freshly booted game, as a line of standard input would. Lines that
// would only take long (more than a second of frames) or write files (`screen`) are left out, so the fuzzer
// spends its time on parsing and on what the commands do.
#include "FuzzApp.h"

#include "engine/platform/Driver.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Whether the line would run more than a few seconds of frames or write a file.
bool Costly(const std::string& line) {
  std::istringstream words(line.substr(0, line.find('#')));
  std::string command, arg;
  words >> command >> arg;
  if (command == "screen" || command == "quit") return true;
  if (command != "frames" && command != "wait" && command != "hold") return false;
  char* end = nullptr;
  const double v = std::strtod(arg.c_str(), &end);
  const double frames = command == "wait" ? v * 60.0 : v;
  return !(frames <= 60.0);  // NaN too
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A boot per input keeps inputs apart; a scene load would be quicker but carries over the
  // app-wide state (mode, switches, prefs) from the input before.
  Tilora::Fuzz::BootGame("HomeScene");
  std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  int lines = 0;
  for (std::string line; lines < 64 && std::getline(script, line); ++lines) {
    if (Costly(line)) continue;
    Tilora::Engine::Driver::Execute(line, out);
    if (Tilora::Engine::Driver::quitRequested()) break;
  }
  Tilora::Fuzz::EndGame();
  return 0;
}
