// The preference store: round trip, unreadable files kept aside with the back-up used, bytes that
// are not UTF-8, planted links, failing writes, killed processes, and the data folder's lock.
#include "engine/prefs/DataFolderLock.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsWriter.h"
#include "support/HeadlessApp.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

using Tilora::Engine::DataFolderLock;
using Tilora::Engine::Prefs;
using Tilora::Engine::PrefsWriter;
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

nlohmann::json ReadJson(const fs::path& p) { return nlohmann::json::parse(ReadFile(p)); }

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
  return n;
}

TEST(PrefsTest, ValuesSurviveReopeningAndAbsentKeysReadAsTheDefault) {
  TempDir dir;
  Prefs::Open(dir.path);
  EXPECT_EQ(Prefs::GetInt("is_music_on", 1), 1);
  EXPECT_EQ(Prefs::GetString("pref_classical", "none"), "none");
  Prefs::SetInt("star_count", 4);
  Prefs::SetString("pref_classical", "{\"score\":12}");
  Prefs::SetInt("0best_score", -7);
  EXPECT_EQ(Prefs::GetInt("star_count", 0), 4) << "memory is current before the disk";
  Prefs::Open(dir.path);
  EXPECT_EQ(Prefs::GetInt("star_count", 0), 4);
  EXPECT_EQ(Prefs::GetInt("0best_score", 0), -7);
  EXPECT_EQ(Prefs::GetString("pref_classical"), "{\"score\":12}");
  // A key of the other kind reads as the default.
  EXPECT_EQ(Prefs::GetInt("pref_classical", 9), 9);
  EXPECT_EQ(Prefs::GetString("star_count", "x"), "x");
  // The file is one object, and no temp file is left beside it.
  EXPECT_EQ(ReadJson(dir.path / "prefs.json"),
            (nlohmann::json{{"star_count", 4}, {"pref_classical", "{\"score\":12}"}, {"0best_score", -7}}));
  // Only its owner reads it, its back-up too (it holds the board's player key).
  for (const auto& e : fs::directory_iterator(dir.path)) {
    EXPECT_TRUE(e.path().filename() == "prefs.json" || e.path().filename() == "prefs.json.bak") << e.path();
    EXPECT_EQ(fs::status(e.path()).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << e.path();
  }
}

TEST(PrefsTest, AnUnreadableFileIsKeptAsideAndTheGenerationBeforeItUsed) {
  const std::vector<std::string> bad{
      std::string("{\"star_count\":3,\"pref_time\":\"a\xff\"}"),  // one bad byte
      R"({"star_count":3,"pref_time":"\ud800"})",                 // a lone surrogate
      R"({"star_count": 3, "0best_sc)",                            // truncated
      "", "\x01\x02garbage", "[1,2,3]"};
  for (const auto& text : bad) {
    SCOPED_TRACE(text);
    TempDir dir;
    Prefs::Open(dir.path);
    Prefs::SetInt("star_count", 3);
    Prefs::SetString("pref_bomb", "kept");
    Prefs::Flush();
    Prefs::SetInt("0best_score", 77);  // the last write: the back-up holds the store before it
    Prefs::Flush();
    WriteFile(dir.path / "prefs.json", text);

    testing::internal::CaptureStderr();
    Prefs::Open(dir.path);
    Prefs::SetInt("is_music_on", 0);
    Prefs::Flush();
    Prefs::SetInt("is_sound_on", 0);
    Prefs::Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(err, "prefs.json cannot be read"), 1) << err;
    EXPECT_EQ(Count(err, "\n"), 1) << err;
    EXPECT_EQ(Prefs::GetInt("star_count"), 3);
    EXPECT_EQ(Prefs::GetString("pref_bomb"), "kept");
    EXPECT_EQ(Prefs::GetInt("0best_score", -1), -1) << "at most the last change is lost";
    EXPECT_EQ(ReadFile(dir.path / "prefs.json.bad"), text) << "kept byte for byte";
    EXPECT_EQ(ReadJson(dir.path / "prefs.json")["is_sound_on"], 0);
    EXPECT_EQ(ReadJson(dir.path / "prefs.json.bak")["is_music_on"], 0) << "the generation before the last write";
    EXPECT_FALSE(ReadJson(dir.path / "prefs.json.bak").contains("is_sound_on"));
  }

  // The last three unreadable files are kept, the newest as .bad.
  TempDir dir;
  for (int i = 0; i < 5; ++i) {
    WriteFile(dir.path / "prefs.json", "broken " + std::to_string(i));
    testing::internal::CaptureStderr();
    Prefs::Open(dir.path);
    Prefs::SetInt("n", i);
    Prefs::Flush();
    testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(ReadFile(dir.path / "prefs.json.bad"), "broken 4");
  EXPECT_EQ(ReadFile(dir.path / "prefs.json.bad.1"), "broken 3");
  EXPECT_EQ(ReadFile(dir.path / "prefs.json.bad.2"), "broken 2");
  EXPECT_FALSE(fs::exists(dir.path / "prefs.json.bad.3"));

  // A file whose values are not all of the store's kinds: the rest is read, the file kept.
  TempDir mixed;
  WriteFile(mixed.path / "prefs.json", R"({"star_count":5,"odd":[1],"half":1.5})");
  testing::internal::CaptureStderr();
  Prefs::Open(mixed.path);
  Prefs::SetInt("x", 1);
  Prefs::Flush();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Prefs::GetInt("star_count"), 5);
  EXPECT_EQ(ReadFile(mixed.path / "prefs.json.bad"), R"({"star_count":5,"odd":[1],"half":1.5})");

  // Moved aside but killed before the new file was written: the back-up is found.
  TempDir gap;
  WriteFile(gap.path / "prefs.json.bak", R"({"star_count":2})");
  testing::internal::CaptureStderr();
  Prefs::Open(gap.path);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Prefs::GetInt("star_count"), 2);
}

// No entry needs more than a few KB: a longer one is refused when written, and one found in a
// file is left out while every other entry is kept, the file set aside whole, in one line. A file
// over the 4 MiB cap is read in pieces and keeps every entry that fits.
TEST(PrefsTest, EntriesPastTheCapAreRefusedWhenWrittenAndLeftOutWhenRead) {
  TempDir dir;
  Prefs::Open(dir.path);
  Prefs::SetString("stats_classic", "small");
  testing::internal::CaptureStderr();
  Prefs::SetString("stats_classic", std::string(Prefs::kMaxValueBytes + 1, 's'));
  Prefs::SetString("stats_classic", std::string(Prefs::kMaxValueBytes + 2, 's'));
  Prefs::SetString(std::string(Prefs::kMaxKeyBytes + 1, 'k'), "v");
  Prefs::Flush();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(err, "stats_classic not stored"), 1) << err;
  EXPECT_EQ(Count(err, "\n"), 2) << err;
  EXPECT_EQ(Prefs::GetString("stats_classic"), "small") << "the old value stays";
  EXPECT_EQ(ReadJson(dir.path / "prefs.json").size(), 1u);
  Prefs::SetString("pref_daily", std::string(Prefs::kMaxValueBytes, 'd'));
  EXPECT_EQ(Prefs::GetString("pref_daily").size(), Prefs::kMaxValueBytes) << "the cap itself fits";

  const std::string huge(7u << 20, '7');  // a million scores, or a board of 100,000 blocks
  struct Case {
    const char* what;
    std::string text;
    nlohmann::json kept;
    const char* said;
  };
  const std::vector<Case> cases{
      {"one entry too long in a small file",
       R"({"star_count":4,"pref_time":")" + std::string(Prefs::kMaxValueBytes + 1, 't') + R"(","1best_score":9})",
       {{"star_count", 4}, {"1best_score", 9}}, "1 entry over 64 KiB or unreadable left out: pref_time"},
      {"a file over the cap",
       R"({"star_count":4, "stats_classic" : ")" + huge + R"(", "odd":[1,"x]",{"a":"}"}],"pref_bomb":"g\"ame","0best_score":-7})",
       {{"star_count", 4}, {"pref_bomb", "g\"ame"}, {"0best_score", -7}},
       "it is larger than 4 MiB; 2 entries over 64 KiB or unreadable left out: stats_classic, odd"},
      {"a file over the cap cut short", R"({"star_count":4,"pref_daily_2026-12-25":")" + huge + R"(","0best_score":3,"pref_ti)",
       {{"star_count", 4}, {"0best_score", 3}}, "the rest of it does not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    WriteFile(d.path / "prefs.json", c.text);
    testing::internal::CaptureStderr();
    Prefs::Open(d.path);
    Prefs::SetInt("is_music_on", 1);
    Prefs::Flush();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(err, "\n"), 1) << err;
    EXPECT_EQ(Count(err, c.said), 1) << err;
    nlohmann::json expected = c.kept;
    expected["is_music_on"] = 1;
    EXPECT_EQ(Prefs::All(), expected);
    EXPECT_EQ(ReadJson(d.path / "prefs.json"), expected);
    EXPECT_EQ(ReadFile(d.path / "prefs.json.bad"), c.text) << "set aside whole";
  }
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

TEST(PrefsTest, TextThatIsNotUtf8IsKeptByteForByte) {
  TempDir dir;
  Prefs::Open(dir.path);
  const std::vector<std::string> values{std::string("ok\xff\xfe"), std::string("\xed\xa0\x80 lone surrogate"),
                                        std::string("a\0b", 3), std::string("\0ff", 3), "caf\xc3\xa9 \xf0\x9f\x8e\xb2",
                                        std::string("\xc0\xaf overlong")};
  for (std::size_t i = 0; i < values.size(); ++i) Prefs::SetString("k" + std::to_string(i), values[i]);
  Prefs::SetString(std::string("key\x80"), "v");
  Prefs::SetInt("star_count", 3);
  ASSERT_TRUE(Prefs::LastWriteOk());
  EXPECT_NO_THROW(Prefs::All().dump()) << "the driver's prefs prints it";
  const nlohmann::json file = ReadJson(dir.path / "prefs.json");  // valid JSON throughout
  EXPECT_EQ(file["k4"], "caf\xc3\xa9 \xf0\x9f\x8e\xb2") << "UTF-8 stands as it is";
  Prefs::Open(dir.path);
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(Prefs::GetString("k" + std::to_string(i)), values[i]) << i;
  EXPECT_EQ(Prefs::GetString(std::string("key\x80")), "v");
  EXPECT_EQ(Prefs::GetInt("star_count"), 3);
}

TEST(PrefsTest, TempFilesAreFreshAndNeverFollowALink) {
  TempDir dir;
  const fs::path victim = dir.path / "victim";
  WriteFile(victim, "precious");
  Prefs::Open(dir.path);
  fs::create_symlink(victim, dir.path / "prefs.json.tmp");
  WriteFile(dir.path / "prefs.json.tmp-0badf00d", "left by a killed write");
  Prefs::SetInt("star_count", 1);
  Prefs::SetInt("star_count", 2);
  ASSERT_TRUE(Prefs::LastWriteOk());
  EXPECT_EQ(ReadFile(victim), "precious");
  EXPECT_EQ(ReadJson(dir.path / "prefs.json")["star_count"], 2);
  // Opening again clears what killed writes left (a link goes, its target stays).
  Prefs::Open(dir.path);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path / "prefs.json.tmp")));
  EXPECT_FALSE(fs::exists(dir.path / "prefs.json.tmp-0badf00d"));
  EXPECT_EQ(ReadFile(victim), "precious");
}

TEST(PrefsTest, AFailingWriteKeepsTheStoreInMemoryAndTheOldFileWhole) {
  TempDir dir;
  // A folder that cannot be made: a file stands where it would go.
  WriteFile(dir.path / "blocked", "");
  testing::internal::CaptureStderr();
  Prefs::Open(dir.path / "blocked" / "data");
  Prefs::SetInt("star_count", 4);
  Prefs::SetString("pref_time", "game");
  EXPECT_FALSE(Prefs::LastWriteOk());
  Prefs::SetInt("star_count", 5);
  EXPECT_FALSE(Prefs::LastWriteOk());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(err, "prefs: cannot write"), 1) << "said once: " << err;
  EXPECT_EQ(Prefs::GetInt("star_count"), 5);
  fs::remove(dir.path / "blocked");
  Prefs::SetInt("is_music_on", 1);  // the next write tries again
  EXPECT_TRUE(Prefs::LastWriteOk());
  EXPECT_EQ(ReadJson(dir.path / "blocked" / "data" / "prefs.json"),
            (nlohmann::json{{"star_count", 5}, {"pref_time", "game"}, {"is_music_on", 1}}));

  // Writes that cannot finish (the file-size limit stands in for a full disk) leave the file as
  // it was, and nothing of theirs behind: the back-up each one makes is a second name of the
  // file, and renaming one name onto another of the same file leaves both.
  // (The store is made larger than the limit; the message, caught in a file, is not.)
  const fs::path data = dir.path / "blocked" / "data";
  Prefs::SetString("pad", std::string(4096, 'p'));
  ASSERT_TRUE(Prefs::LastWriteOk());
  const std::string before = ReadFile(data / "prefs.json");
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit small{1024, limit.rlim_max};
  testing::internal::CaptureStderr();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  for (int i = 6; i <= 9; ++i) {
    Prefs::SetInt("star_count", i);
    EXPECT_FALSE(Prefs::LastWriteOk());
  }
  setrlimit(RLIMIT_FSIZE, &limit);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(err, "prefs: cannot write"), 1) << err;
  EXPECT_EQ(ReadFile(data / "prefs.json"), before);
  EXPECT_EQ(Prefs::GetInt("star_count"), 9);
  for (const auto& e : fs::directory_iterator(data))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  Prefs::SetInt("star_count", 10);
  EXPECT_TRUE(Prefs::LastWriteOk());
  EXPECT_EQ(ReadJson(data / "prefs.json")["star_count"], 10);
}

TEST(PrefsTest, WritesReachTheDiskInOrderAndTheLastOneWins) {
  TempDir dir;
  Prefs::Open(dir.path);
  for (int i = 0; i <= 500; ++i) {
    Prefs::SetString("pref_classical", std::string(static_cast<std::size_t>(i), 'x'));
    Prefs::SetInt("moves", i);
    ASSERT_EQ(Prefs::GetInt("moves"), i);
  }
  Prefs::Flush();
  const nlohmann::json file = ReadJson(dir.path / "prefs.json");
  EXPECT_EQ(file["moves"], 500);
  EXPECT_EQ(file["pref_classical"].get<std::string>().size(), 500u);
}

// One generation's text: its number, then a long run of a letter and a length that follow from it.
std::string Generation(int gen) {
  return std::to_string(gen) + ":" + std::string(40000 + gen % 7, static_cast<char>('a' + gen % 26));
}
// The generation a text is, or -1 when it is not whole.
int GenerationOf(const std::string& text) {
  const int gen = std::atoi(text.c_str());
  return text == Generation(gen) ? gen : -1;
}

// Kills a child that keeps writing, at `delayUs` after it first reported; the child reports each
// generation whose write has returned (flushed) through the pipe.
struct KilledWriter {
  int reported = -1;
  explicit KilledWriter(const fs::path& dir, int delayUs) {
    Prefs::Close();  // no writing thread across the fork
    int pipefd[2];
    EXPECT_EQ(pipe(pipefd), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(pipefd[0]);
      Prefs::Open(dir);
      for (int gen = 0;; ++gen) {
        Prefs::SetString("pref_time", Generation(gen));
        Prefs::Flush();
        (void)!write(pipefd[1], &gen, sizeof gen);
      }
    }
    close(pipefd[1]);
    int gen = 0;
    EXPECT_EQ(read(pipefd[0], &gen, sizeof gen), static_cast<ssize_t>(sizeof gen));
    reported = gen;
    usleep(static_cast<useconds_t>(delayUs));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    while (read(pipefd[0], &gen, sizeof gen) == static_cast<ssize_t>(sizeof gen)) reported = gen;
    close(pipefd[0]);
  }
};

TEST(PrefsTest, AKillAtAnyMomentLeavesTheOldFileOrTheNewOneAndEveryReturnedWrite) {
  std::mt19937 rng(7);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    KilledWriter child(dir.path, std::uniform_int_distribution<int>(0, 60000)(rng));
    int onDisk = -1;
    for (const char* name : {"prefs.json", "prefs.json.bak"}) {
      if (!fs::exists(dir.path / name)) continue;  // killed before a second write
      const nlohmann::json file = nlohmann::json::parse(ReadFile(dir.path / name), nullptr, false);
      ASSERT_TRUE(file.is_object() && file["pref_time"].is_string()) << name << " is whole";
      const int gen = GenerationOf(file["pref_time"].get<std::string>());
      EXPECT_GE(gen, 0) << name << " holds one generation, not a mix";
      if (onDisk < 0) onDisk = gen;
    }
    EXPECT_GE(onDisk, child.reported) << "a write that returned is there";
    EXPECT_LE(onDisk, child.reported + 1);
    testing::internal::CaptureStderr();
    Prefs::Open(dir.path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing unreadable";
    EXPECT_EQ(GenerationOf(Prefs::GetString("pref_time")), onDisk);
  }
}

// Without a writing thread (the browser page) a change asks once for a write after the frame:
// the file holds nothing of the frame's changes until then, and then all of them; a flush (the
// pause notice) writes at once.
TEST(PrefsTest, WithoutAThreadTheFileIsWrittenAfterTheFrameWhenAsked) {
  TempDir dir;
  Prefs::Open(dir.path);
  Prefs::SetInt("star_count", 1);
  Prefs::Flush();
  int asked = 0;
  struct Back {  // the writing thread again, however the test ends
    ~Back() { PrefsWriter::Instance().WriteLater({}); }
  } back;
  PrefsWriter::Instance().WriteLater([&asked] { ++asked; });
  Prefs::SetInt("star_count", 2);
  Prefs::SetString("pref_bomb", "{}");
  EXPECT_EQ(asked, 1) << "one write asked for the frame's changes";
  EXPECT_EQ(ReadJson(dir.path / "prefs.json"), nlohmann::json({{"star_count", 1}})) << "nothing written in the frame";
  EXPECT_TRUE(PrefsWriter::Instance().WriteQueued());
  EXPECT_EQ(ReadJson(dir.path / "prefs.json"), nlohmann::json({{"star_count", 2}, {"pref_bomb", "{}"}}));
  EXPECT_EQ(ReadJson(dir.path / "prefs.json.bak"), nlohmann::json({{"star_count", 1}})) << "the back-up as on the desktop";
  EXPECT_FALSE(PrefsWriter::Instance().WriteQueued()) << "nothing waits";

  Prefs::SetInt("star_count", 3);
  EXPECT_EQ(asked, 2);
  Prefs::Flush();
  EXPECT_EQ(ReadJson(dir.path / "prefs.json")["star_count"], 3) << "a flush writes what waits";
  EXPECT_FALSE(PrefsWriter::Instance().WriteQueued());

  PrefsWriter::Instance().WriteLater({});
  Prefs::SetInt("star_count", 4);
  Prefs::Flush();
  EXPECT_EQ(asked, 2) << "the writing thread again";
  EXPECT_EQ(ReadJson(dir.path / "prefs.json")["star_count"], 4);
}

TEST(PrefsTest, OneProcessAtATimeHoldsTheDataFolder) {
  TempDir dir;
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const char held = DataFolderLock::Acquire(dir.path) == DataFolderLock::Result::HELD ? 'y' : 'n';
    (void)!write(ready[1], &held, 1);
    char c;
    (void)!read(done[0], &c, 1);
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  EXPECT_EQ(DataFolderLock::Acquire(dir.path), DataFolderLock::Result::BUSY);
  kill(pid, SIGKILL);  // however the holder ends, the folder is free again
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(DataFolderLock::Acquire(dir.path), DataFolderLock::Result::HELD);
  EXPECT_EQ(DataFolderLock::Acquire(dir.path / "." ), DataFolderLock::Result::HELD) << "held already by this process";
  WriteFile(dir.path / "file", "");
  EXPECT_EQ(DataFolderLock::Acquire(dir.path / "file" / "sub"), DataFolderLock::Result::UNAVAILABLE);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace
