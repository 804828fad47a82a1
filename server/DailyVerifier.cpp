#include "server/DailyVerifier.h"

#include "game/rules/Daily.h"
#include "server/DayWindow.h"

#include <nlohmann/json.hpp>

namespace Tilora::Server {
namespace Rules = Game::Rules;

DailyVerifier::DailyVerifier(Rules::PieceCatalogue catalogue) : catalogue_(std::move(catalogue)) {}

Verdict DailyVerifier::Verify(std::string_view text, int day) const {
  Verdict v;
  const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
  if (record.is_discarded() || !record.is_object() || !record.contains("mode") || !record.contains("day") ||
      !record.contains("moves") || !record["mode"].is_string() || !record["day"].is_number_integer() ||
      !record["moves"].is_array()) {
    v.error = "The record is not a game record.";
    return v;
  }
  if (record["mode"] != "daily") {
    v.kind = Verdict::Kind::Illegal;
    v.error = "The record is not of a daily game.";
    return v;
  }
  if (record["day"].get<long long>() != day) {
    v.kind = Verdict::Kind::Illegal;
    v.error = "The record is of another day's game, not " + FormatDay(day) + "'s.";
    return v;
  }
  const Rules::DailyDeal deal = Rules::MakeDailyDeal(day, catalogue_);
  Rules::GameState game = Rules::NewDailyGame(deal, catalogue_);
  int n = 0;
  for (const auto& m : record["moves"]) {
    ++n;
    if (!m.is_array() || m.size() != 3 || !m[0].is_number_integer() || !m[1].is_number_integer() || !m[2].is_number_integer()) {
      v.kind = Verdict::Kind::Unreadable;
      v.error = "Move " + std::to_string(n) + " of the record is not a move.";
      return v;
    }
    v.kind = Verdict::Kind::Illegal;
    if (game.end != Rules::EndReason::None) {
      v.error = "Move " + std::to_string(n) + " comes after the game's end.";
      return v;
    }
    const long long slot = m[0].get<long long>();
    if (slot < 0 || static_cast<std::size_t>(slot) >= game.tray.size()) {
      v.error = "Move " + std::to_string(n) + " takes a piece from an empty slot.";
      return v;
    }
    const long long x = m[1].get<long long>(), y = m[2].get<long long>();
    if (x < -64 || x > 64 || y < -64 || y > 64 ||
        !Rules::DailyMove(game, day, static_cast<std::size_t>(slot), Rules::Block(static_cast<int>(x), static_cast<int>(y)), catalogue_).placed) {
      v.error = "Move " + std::to_string(n) + " puts a piece where it does not fit.";
      return v;
    }
  }
  if (game.end == Rules::EndReason::None) {
    v.kind = Verdict::Kind::Illegal;
    v.error = "The game is not over yet: only a finished game goes on the board.";
    return v;
  }
  v.kind = Verdict::Kind::Proven;
  v.score = game.score;
  v.moves = n;
  v.error.clear();
  return v;
}

}  // namespace Tilora::Server
