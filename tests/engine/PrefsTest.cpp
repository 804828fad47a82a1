// The preference store: round trip, bad files, and a write that survives a killed process.
#include "engine/prefs/Prefs.h"
#include "support/HeadlessApp.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

using Tilora::Engine::Prefs;
using Tilora::Testing::TempDir;
namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PrefsTest, ValuesSurviveReopeningAndAbsentKeysReadAsTheDefault) {
  TempDir dir;
  Prefs::Open(dir.path);
  EXPECT_EQ(Prefs::GetInt("is_music_on", 1), 1);
  EXPECT_EQ(Prefs::GetString("pref_classical", "none"), "none");
  Prefs::SetInt("star_count", 4);
  Prefs::SetString("pref_classical", "{\"score\":12}");
  Prefs::SetInt("0best_score", -7);
  Prefs::Open(dir.path);
  EXPECT_EQ(Prefs::GetInt("star_count", 0), 4);
  EXPECT_EQ(Prefs::GetInt("0best_score", 0), -7);
  EXPECT_EQ(Prefs::GetString("pref_classical"), "{\"score\":12}");
  // A key of the other kind reads as the default.
  EXPECT_EQ(Prefs::GetInt("pref_classical", 9), 9);
  EXPECT_EQ(Prefs::GetString("star_count", "x"), "x");
  EXPECT_FALSE(fs::exists(dir.path / "prefs.json.tmp"));
}

TEST(PrefsTest, MissingEmptyTruncatedOrGarbageFilesReadEmptyAndStayUntilTheNextWrite) {
  const std::vector<std::string> bad{"", "{\"star_count\": 3", "\x01\x02garbage\xff", "[1,2,3]", "{\"a\": {\"b\": 1}}"};
  for (const auto& text : bad) {
    TempDir dir;
    WriteFile(dir.path / "prefs.json", text);
    Prefs::Open(dir.path);
    EXPECT_EQ(Prefs::GetInt("star_count", 0), 0) << text;
    EXPECT_TRUE(Prefs::All().empty()) << text;
    EXPECT_EQ(ReadFile(dir.path / "prefs.json"), text) << "left as it is";
    Prefs::SetInt("star_count", 2);
    Prefs::Open(dir.path);
    EXPECT_EQ(Prefs::GetInt("star_count", 0), 2) << text;
  }
  TempDir none;
  Prefs::Open(none.path / "sub");
  EXPECT_TRUE(Prefs::All().empty());
}

TEST(PrefsTest, IntegersOutsideTheIntRangeReadAsTheDefault) {
  TempDir dir;
  WriteFile(dir.path / "prefs.json",
            R"({"huge": 18446744073709551615, "wide": 4294967296, "low": -9223372036854775808, "max": 2147483647})");
  Prefs::Open(dir.path);
  EXPECT_EQ(Prefs::GetInt("huge", 7), 7);
  EXPECT_EQ(Prefs::GetInt("wide", 7), 7);
  EXPECT_EQ(Prefs::GetInt("low", 7), 7);
  EXPECT_EQ(Prefs::GetInt("max", 7), 2147483647);
}

TEST(PrefsTest, AWriteThatReturnedSurvivesTheProcessBeingKilled) {
  TempDir dir;
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipefd[0]);
    Prefs::Open(dir.path);
    Prefs::SetString("pref_time", std::string(20000, 'x'));
    Prefs::SetInt("1best_score", 4321);
    char ok = 'w';
    (void)!write(pipefd[1], &ok, 1);  // tell the parent the write returned
    for (int i = 0;; ++i) Prefs::SetInt("counter", i);  // keep writing until killed
  }
  close(pipefd[1]);
  char c = 0;
  ASSERT_EQ(read(pipefd[0], &c, 1), 1);
  usleep(20000);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(pipefd[0]);
  Prefs::Open(dir.path);
  EXPECT_EQ(Prefs::GetInt("1best_score", 0), 4321);
  EXPECT_EQ(Prefs::GetString("pref_time").size(), 20000u);
}

}  // namespace

namespace {

TEST(PrefsTest, TextThatIsNotUtf8IsStoredWithoutFailingTheWrite) {
  TempDir dir;
  Prefs::Open(dir.path);
  Prefs::SetString("pref_bomb", std::string("ok\xff\xfe"));
  Prefs::SetInt("star_count", 3);
  EXPECT_TRUE(Prefs::LastWriteOk());
  Prefs::Open(dir.path);
  EXPECT_EQ(Prefs::GetInt("star_count", 0), 3);
  EXPECT_EQ(Prefs::GetString("pref_bomb").rfind("ok", 0), 0u);
}

}  // namespace
