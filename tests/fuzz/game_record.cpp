// Fuzz target: the game record's reader and its replay, which a server runs on whatever a client
// sends. Any bytes: read as a record or refused with a reason; a record read writes back to a text
// that reads as the same record; and its replay on the game's own templates either plays it or
// refuses it naming an entry that exists, the same way twice.
#include "FuzzApp.h"

#include "game/common/GameManager.h"
#include "game/rules/Record.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Rules = Tilora::Game::Rules;

namespace {

Rules::PieceCatalogue catalogue;

[[noreturn]] void Broken(const char* what, const std::string& text) {
  std::fprintf(stderr, "game_record: %s\n%s\n", what, text.substr(0, 2000).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Tilora::Fuzz::BootGame("HomeScene");
  catalogue = Tilora::Game::Common::GameManager::Instance()->Catalogue();
  Tilora::Fuzz::EndGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto record = Rules::ReadRecord(text, error);
  if (!record) {
    if (error.empty()) Broken("a text refused without a reason", text);
    return 0;
  }
  const std::string written = Rules::WriteRecord(*record);
  const auto reread = Rules::ReadRecord(written, error);
  if (!reread || !(*reread == *record)) Broken("the writer's text does not read back as the same record", written);

  const Rules::ReplayResult first = Rules::Replay(*record, catalogue);
  const Rules::ReplayResult again = Rules::Replay(*record, catalogue);
  if (first.ok != again.ok || first.score != again.score || first.moves != again.moves || first.end != again.end || first.error != again.error)
    Broken("two replays of one record differ", written);
  if (first.ok != first.error.empty()) Broken("a replay's verdict and its reason disagree", written);
  if (first.entry < -1 || first.entry >= static_cast<int>(record->entries.size()) || (first.ok && first.entry != -1))
    Broken("a replay names an entry the record does not have", written);
  return 0;
}
