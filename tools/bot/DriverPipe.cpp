/*
 * Starts the game as a child process with a pipe on its input and another on its output. Commands
 * go out as single lines, and an answer is the first line back that opens a JSON object. Wait is
 * the one place that collects the child's exit status, whether the game was ended on purpose or
 * died during an answer.
 */
#include "DriverPipe.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Tilora::Bot {

namespace {
[[noreturn]] void SystemFail(const std::string& what) { throw DriverError(what + ": " + std::strerror(errno)); }
}  // namespace

DriverPipe::DriverPipe(const std::string& binary, const std::vector<std::string>& args, const std::string& stderrPath) {
  int toChild[2], fromChild[2];
  // Close-on-exec drops these descriptors in the game, while the dup2 copies survive. Otherwise
  // the game would hold a write end of its own input and never see it close.
  if (pipe2(toChild, O_CLOEXEC) != 0) SystemFail("pipe");
  if (pipe2(fromChild, O_CLOEXEC) != 0) SystemFail("pipe");
  std::vector<std::string> argv{binary, "--headless"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  m_pid = fork();
  if (m_pid < 0) SystemFail("fork");
  if (m_pid == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    if (!stderrPath.empty()) {
      int fd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (fd >= 0) dup2(fd, STDERR_FILENO);
    }
    execv(binary.c_str(), cargv.data());
    std::fprintf(stderr, "bot: cannot start %s: %s\n", binary.c_str(), std::strerror(errno));
    // Leaves without running the exit handlers or flushing the stdio buffers copied from the bot.
    _exit(127);
  }
  close(toChild[0]);
  // While the bot held this write end, reading would never report the end of the game's output.
  close(fromChild[1]);
  m_in = toChild[1];
  m_out = fromChild[0];
  // A game that dies must not kill the bot through SIGPIPE; the write reports it instead.
  std::signal(SIGPIPE, SIG_IGN);
}

DriverPipe::~DriverPipe() {
  if (m_pid > 0) {
    kill(m_pid, SIGKILL);
    Wait();
  }
  if (m_in >= 0) close(m_in);
  if (m_out >= 0) close(m_out);
}

void DriverPipe::Send(const std::string& command) {
  if (m_in < 0) throw DriverError("the game's input is closed");
  m_lastCommand = command;
  std::string line = command + "\n";
  const char* p = line.data();
  std::size_t left = line.size();
  // A write may take only part of the line, so the rest is sent from where it stopped.
  while (left > 0) {
    ssize_t n = write(m_in, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw DriverError("the game ended (while sending \"" + command + "\")");
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

std::string DriverPipe::ReadLine() {
  for (;;) {
    auto nl = m_buffer.find('\n');
    if (nl != std::string::npos) {
      std::string line = m_buffer.substr(0, nl);
      m_buffer.erase(0, nl + 1);
      return line;
    }
    pollfd pfd{m_out, POLLIN, 0};
    // The wait starts anew after every chunk, so it limits silence, not the whole answer.
    int r = poll(&pfd, 1, kReplyTimeoutSeconds * 1000);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) throw DriverError("the game gave no answer in " + std::to_string(kReplyTimeoutSeconds) + " s to \"" + m_lastCommand + "\"");
    char chunk[65536];
    ssize_t n = read(m_out, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int status = Wait();
      throw DriverError("the game ended with status " + std::to_string(status) + " while answering \"" + m_lastCommand + "\"");
    }
    // A chunk may end mid-line or hold several lines; what follows the first newline stays for
    // later calls.
    m_buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

nlohmann::json DriverPipe::Ask(const std::string& command) {
  const std::string line = AskLine(command);
  auto j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded()) throw DriverError("not JSON in answer to \"" + command + "\": " + line.substr(0, 200));
  return j;
}

std::string DriverPipe::AskLine(const std::string& command) {
  Send(command);
  std::string error;
  for (;;) {
    std::string line = ReadLine();
    if (line.rfind("error:", 0) == 0) {
      // Later errors are dropped; the first one is reported.
      if (error.empty()) error = line;
      continue;
    }
    if (line.empty() || line[0] != '{') continue;
    // The answer is read even after an error, so the next question starts in step.
    if (!error.empty()) throw DriverError(error + " (before the answer to \"" + command + "\")");
    return line;
  }
}

nlohmann::json DriverPipe::Do(const std::string& command) {
  // An error from the command surfaces in the answer to the state request.
  Send(command);
  return Ask("state");
}

int DriverPipe::Wait() {
  if (m_pid <= 0) return -1;
  int status = 0;
  rusage usage{};
  while (wait4(m_pid, &status, 0, &usage) < 0)
    if (errno != EINTR) return -1;
  // Forgetting the process makes a second call return -1 and keeps the destructor from signalling
  // an id that may since be reused.
  m_pid = -1;
  m_peakKb = usage.ru_maxrss;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A game ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int DriverPipe::Kill() {
  // The input must close before the wait, since its end is what stops the game; no signal is sent.
  // Later sends throw.
  if (m_in >= 0) close(m_in);
  m_in = -1;
  return Wait();
}

int DriverPipe::Quit() {
  Send("quit");
  return Kill();
}

}  // namespace Tilora::Bot
