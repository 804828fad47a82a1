// One headless game process driven through its standard input and output, a command at a time:
// what the bot and the soak use to speak the driver protocol.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Tilora::Bot {

// The game answered with `error:`, ended, or went silent: the message says which.
struct DriverError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class DriverPipe {
 public:
  // Starts `binary --headless` with `args`; the child's standard error goes to `stderrPath`
  // (empty: inherited).
  DriverPipe(const std::string& binary, const std::vector<std::string>& args, const std::string& stderrPath = "");
  ~DriverPipe();
  DriverPipe(const DriverPipe&) = delete;
  DriverPipe& operator=(const DriverPipe&) = delete;

  // Sends commands that print nothing; their errors surface at the next answer.
  void Send(const std::string& command);
  // Sends a printing command and returns its line parsed as JSON (`state`, `find`, `prefs`);
  // throws DriverError when an `error:` line comes first.
  nlohmann::json Ask(const std::string& command);
  // The same answer as the line the game printed (its members in the game's order).
  std::string AskLine(const std::string& command);
  nlohmann::json State() { return Ask("state"); }
  // Sends `command`, then `state`: the state once the command has run.
  nlohmann::json Do(const std::string& command);

  // End of input: the game ends at once, as if killed. Returns its exit status (128 + signal
  // when a signal ended it).
  int Kill();
  // `quit`: the orderly end. Returns the exit status.
  int Quit();
  pid_t pid() const { return m_pid; }
  // Peak resident memory of the ended game, in kilobytes (0 while it runs).
  long peakKb() const { return m_peakKb; }

  // Seconds to wait for one answer before calling the game stuck.
  static constexpr int kReplyTimeoutSeconds = 120;

 private:
  std::string ReadLine();
  int Wait();

  pid_t m_pid = -1;
  int m_in = -1;   // our end of the child's standard input
  int m_out = -1;  // our end of the child's standard output
  std::string m_buffer;
  std::string m_lastCommand;
  long m_peakKb = 0;
};

}  // namespace Tilora::Bot
