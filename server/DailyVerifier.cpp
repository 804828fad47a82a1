/*
 * Judges a record in steps that each end with a verdict and a sentence: reading it, its mode and
 * day, its rules and pieces, and last the replay. The replay comes after the version checks
 * because a record of other rules or pieces would be replayed wrongly and called illegal.
 */
#include "server/DailyVerifier.h"

#include "game/rules/Record.h"
#include "server/DayWindow.h"

namespace Tilora::Server {
namespace Rules = Game::Rules;

// The hash is taken from the member, not the moved-from parameter, so catalogue_ must stay
// declared before catalogueHash_.
DailyVerifier::DailyVerifier(Rules::PieceCatalogue catalogue)
    : catalogue_(std::move(catalogue)), catalogueHash_(Rules::CatalogueHash(catalogue_)) {}

Verdict DailyVerifier::Verify(std::string_view text, int day) const {
  Verdict v;
  std::string why;
  const std::optional<Rules::GameRecord> record = Rules::ReadRecord(text, why);
  if (!record) {
    // A format this server does not know yet is a newer game's, not a broken record.
    v.kind = why.rfind("record format", 0) == 0 ? Verdict::Kind::OtherRules : Verdict::Kind::Unreadable;
    v.error = "The record cannot be read: " + why + ".";
    return v;
  }
  // The verdict of the checks that follow, unless one sets another kind.
  v.kind = Verdict::Kind::Illegal;
  if (record->mode != Rules::GameMod::Daily) {
    v.error = std::string("The record is of a ") + Rules::RecordModeName(record->mode) + " game, not of the daily game.";
    return v;
  }
  if (record->day != day) {
    v.error = "The record is of " + FormatDay(record->day) + "'s game, not " + FormatDay(day) + "'s.";
    return v;
  }
  if (record->rulesVersion != Rules::RULES_VERSION || record->catalogueHash != catalogueHash_) {
    v.kind = Verdict::Kind::OtherRules;
    v.error = record->rulesVersion != Rules::RULES_VERSION
                  ? "The record was played by rules version " + std::to_string(record->rulesVersion) + "; this board plays version " +
                        std::to_string(Rules::RULES_VERSION) + "."
                  : "The record was played with other pieces than this board's.";
    return v;
  }
  const Rules::ReplayResult replay = Rules::Replay(*record, catalogue_);
  if (!replay.ok) {
    v.error = "The record is not a legal game: " + replay.error + ".";
    return v;
  }
  if (replay.end == Rules::EndReason::None) {
    v.error = "The game is not over yet: only a finished game goes on the board.";
    return v;
  }
  // Score and moves are filled in only here; with any other verdict they stay 0.
  v.kind = Verdict::Kind::Proven;
  v.score = replay.score;
  v.moves = replay.moves;
  return v;
}

}  // namespace Tilora::Server
