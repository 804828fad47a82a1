// The headless command driver: one command a line, one output line per printing command,
// `error: <reason>` for a failing one (the run goes on and the exit status becomes 1).
#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace Tilora::Engine {

class Node;

class Driver {
 public:
  // A command gets its arguments; it throws std::runtime_error to fail, and returns the line
  // it prints (empty: prints nothing).
  using Command = std::function<std::string(const std::vector<std::string>& args)>;
  // Adds fields to `state` (the game's own fields).
  using StateProvider = std::function<void(nlohmann::json& state)>;

  // By name: registering a name again replaces what it had (a command, or a provider of fields).
  static void RegisterCommand(const std::string& name, Command command);
  static void AddStateProvider(const std::string& name, StateProvider provider);
  // The longest command line; a longer one is an error and is skipped.
  static constexpr std::size_t kMaxLine = 64 * 1024;
  // Runs commands until end of input or `quit`; returns the exit status.
  static int Run(std::istream& in, std::ostream& out);
  // Runs one line; false when it failed (its output, including the error line, goes to `out`).
  static bool Execute(const std::string& line, std::ostream& out);
  static bool quitRequested();

  // Helpers the game's commands use too.
  // Argument i as a whole number within [lo, hi], checked before any arithmetic; throws naming
  // `what` otherwise.
  static long long WholeNumber(const std::vector<std::string>& args, std::size_t i, long long lo, long long hi,
                               const std::string& what);
  // The running command's text after its name, outer blanks trimmed (a name or path with spaces).
  static const std::string& RestOfLine();
  // One line of JSON; bytes that are not UTF-8 print as U+FFFD.
  static std::string Dump(const nlohmann::json& j);
  static void RunFrames(int n);
  static nlohmann::json State();
  // Screen pixel (origin top-left) of a world point.
  static Vec2 WorldToScreenTopLeft(Vec3 world);
  static void TouchDown(Vec2 topLeftPixel);
  static void TouchMove(Vec2 topLeftPixel);
  static void TouchUp();
  static void Reset();
};

}  // namespace Tilora::Engine
