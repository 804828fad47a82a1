#include "Agreement.h"

#include "BotPlayer.h"
#include "DriverPipe.h"
#include "RulesModel.h"
#include "game/rules/Game.h"
#include "game/rules/Items.h"
#include "game/rules/Policy.h"
#include "game/rules/Scoring.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace Tilora::Sim {

using namespace Game::Rules;

namespace {

struct Disagreement : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const char* ModeName(GameMod m) { return m == GameMod::Classic ? "classic" : m == GameMod::Time ? "time" : "bomb"; }

// The count of a cell as the driver reports it: a time item's seconds rounded up, a bomb's moves.
int CountOf(const Cell& c) {
  return c.type == BlockType::TIME ? (c.remainingTicks + TICKS_PER_SECOND - 1) / TICKS_PER_SECOND : c.type == BlockType::BOMB ? c.cooldownBomb : 0;
}

Bot::Board OracleBoard(const Board& b) {
  Bot::Board o(b.Size());
  for (int x = 0; x < b.Size(); ++x)
    for (int y = 0; y < b.Size(); ++y) {
      const Cell& c = b.At(x, y);
      if (c.status == BlockState::IS_CHECKED)
        o.at(x, y) = Bot::Cell{Bot::kFilled, static_cast<int>(c.color), static_cast<int>(c.type), CountOf(c)};
    }
  return o;
}

Bot::Offsets OracleOffsets(const std::vector<Block>& blocks) {
  Bot::Offsets o;
  for (const Block& b : blocks) o.emplace_back(b.x, b.y);
  return o;
}

std::string Where(GameMod mode, std::uint64_t seed, int move) {
  return std::string(ModeName(mode)) + " seed " + std::to_string(seed) + " move " + std::to_string(move) + ": ";
}

// One move of the core checked against the oracle's drop, the end-of-move step and the fit test.
void CheckCoreMove(GameState& g, const Choice& c, const PieceCatalogue& catalogue, RandomStream& random, const std::string& where) {
  const Bot::Board before = OracleBoard(g.board);
  const Piece piece = g.tray[c.slot];
  const Bot::Piece oraclePiece{piece.levelId, piece.puzzleId, static_cast<int>(piece.color), piece.angle, OracleOffsets(piece.blocks)};
  if (!Bot::Rules::Fits(before, oraclePiece.blocks, c.anchor.x, c.anchor.y)) throw Disagreement(where + "the oracle says the drop does not fit");
  const Bot::DropOutcome drop = Bot::Rules::Drop(before, oraclePiece, c.anchor.x, c.anchor.y);
  const MoveCounters counters = g.counters;
  const MoveResult r = Move(g, c.slot, c.anchor, catalogue, random);
  if (!r.placed) throw Disagreement(where + "the core refused a drop the oracle allows");
  if (r.lines != drop.lines || r.score != drop.score || r.cleared != drop.cleared || r.rockets != drop.rockets)
    throw Disagreement(where + "lines/score/cleared/rockets " + std::to_string(r.lines) + "/" + std::to_string(r.score) + "/" +
                       std::to_string(r.cleared) + "/" + std::to_string(r.rockets) + ", the oracle " + std::to_string(drop.lines) + "/" +
                       std::to_string(drop.score) + "/" + std::to_string(drop.cleared) + "/" + std::to_string(drop.rockets));
  if (static_cast<int>(g.level) != Bot::Rules::LevelFor(g.score)) throw Disagreement(where + "level " + std::to_string(static_cast<int>(g.level)));

  // The end-of-move step on the oracle's board: bombs one nearer (a blast empties its cell), and
  // at most one new rocket and one new item of the mode on cells that had none.
  Bot::Board expected = drop.board;
  bool blast = false;
  for (int x = 0; x < expected.size(); ++x)
    for (int y = 0; y < expected.size(); ++y) {
      Bot::Cell& e = expected.at(x, y);
      if (e.status == Bot::kFilled && e.type == Bot::kBomb && --e.count <= 0) {
        e = Bot::Cell{};
        blast = true;
      }
    }
  const int freeCells = expected.FilledWithoutItem();
  const Bot::Board after = OracleBoard(g.board);
  int newRockets = 0, newItems = 0;
  for (int x = 0; x < expected.size(); ++x)
    for (int y = 0; y < expected.size(); ++y) {
      const Bot::Cell &e = expected.at(x, y), &a = after.at(x, y);
      if (e.status != a.status || (a.status == Bot::kFilled && e.color != a.color))
        throw Disagreement(where + "cell (" + std::to_string(x) + "," + std::to_string(y) + ") differs from the oracle's\ncore:\n" +
                           after.Describe() + "oracle:\n" + expected.Describe());
      if (a.status != Bot::kFilled || a == e) continue;
      if (e.type == Bot::kNoItem && a.type == Bot::kRocket) ++newRockets;
      else if (e.type == Bot::kNoItem && a.type == static_cast<int>(RuleOf(g.mode).item) &&
               a.count == (a.type == Bot::kTimeItem ? Bot::Rules::kTimeItemSeconds : Bot::Rules::kBombMoves))
        ++newItems;
      else
        throw Disagreement(where + "the item of cell (" + std::to_string(x) + "," + std::to_string(y) + ") differs from the oracle's");
    }
  const bool rocketDue = counters.rocketMoveCount + 1 >= Bot::Rules::kRocketEvery && freeCells > 0;
  if (newRockets != (rocketDue ? 1 : 0)) throw Disagreement(where + std::to_string(newRockets) + " rockets placed");
  if (RuleOf(g.mode).item != BlockType::NONE) {
    const bool itemDue = counters.otherMoveCount + 1 >= RuleOf(g.mode).itemMoves && freeCells - newRockets > 0;
    if (newItems != (itemDue ? 1 : 0)) throw Disagreement(where + std::to_string(newItems) + " items placed");
  } else if (newItems != 0) {
    throw Disagreement(where + "Classic placed an item");
  }
  bool anyFits = false;
  for (std::size_t i = 0; i < g.tray.size(); ++i) {
    const bool fits = Bot::Rules::FitsAnywhere(after, OracleOffsets(g.tray[i].blocks));
    if (fits != Selectable(g, i)) throw Disagreement(where + "the fit test of slot " + std::to_string(i) + " differs");
    anyFits = anyFits || fits;
  }
  const EndReason end = blast ? EndReason::BombBlast : anyFits ? EndReason::None : EndReason::NoMove;
  if (g.end != end) throw Disagreement(where + "the end differs from the oracle's");
}

// Core against oracle: whole games, the greedy and the random policy in turn.
long long CoreGames(GameMod mode, const PieceCatalogue& catalogue, std::uint64_t seed, int games) {
  long long moves = 0;
  for (int i = 0; i < games; ++i) {
    const std::uint64_t s = seed + static_cast<std::uint64_t>(i);
    PolicyStream policy(s + 77);
    GameState g = NewSeededGame(mode, s, catalogue);
    for (int m = 1; m < 5000; ++m) {
      if (g.end != EndReason::None) {
        if (!OfferContinue(g)) break;
        SeededRevive(g, catalogue);
      }
      PassTime(g, 90);
      if (g.end != EndReason::None) continue;
      const auto c = i % 2 ? ChooseRandom(g, policy) : ChooseGreedy(g);
      if (!c) throw Disagreement(Where(mode, s, m) + "no drop fits but the game goes on");
      SeededStream random = GameStream(g.seed, DrawPart::Move, g.moves + 1);
      CheckCoreMove(g, *c, catalogue, random, Where(mode, s, m));
      ++moves;
    }
  }
  return moves;
}

// The scene's state against the core's: everything the rules decide. In Time mode the clock and
// a time item's seconds follow the frames the scene ran, which the core does not see, so they
// are left out, and the game is compared only until a time item runs out on the scene's clock.
std::string SceneDifference(const GameState& g, const nlohmann::json& s, bool& clockDecides) {
  clockDecides = false;
  if (s.at("score") != g.score) return "score " + s.at("score").dump() + ", the core " + std::to_string(g.score);
  if (s.at("level") != static_cast<int>(g.level)) return "level " + s.at("level").dump();
  if (s.at("life") != g.life) return "life " + s.at("life").dump() + ", the core " + std::to_string(g.life);
  if (s.at("counters") != nlohmann::json{g.counters.rocketMoveCount, g.counters.otherMoveCount}) return "counters " + s.at("counters").dump();
  if ((s.at("status") == 2) != (g.end != EndReason::None)) return "status " + s.at("status").dump();
  const auto& tray = s.at("tray");
  if (tray.size() != g.tray.size()) return "tray size";
  for (std::size_t i = 0; i < g.tray.size(); ++i) {
    const Piece& p = g.tray[i];
    nlohmann::json blocks = nlohmann::json::array();
    for (const Block& b : p.blocks) blocks.push_back({b.x, b.y});
    const auto& t = tray[i];
    if (t.is_null() || t.at("level") != p.levelId || t.at("id") != p.puzzleId || t.at("color") != static_cast<int>(p.color) ||
        t.at("angle") != p.angle || t.at("blocks") != blocks || t.at("selectable") != Selectable(g, i))
      return "slot " + std::to_string(i) + ": " + t.dump();
  }
  const int n = g.board.Size();
  if (s.at("grid").at("size") != n) return "board size";
  std::map<std::pair<int, int>, nlohmann::json> cells;
  for (const auto& c : s.at("grid").at("cells")) cells[{c.at(0).get<int>(), c.at(1).get<int>()}] = c;
  const bool time = g.mode == GameMod::Time;
  int sceneTimeItems = 0, coreTimeItems = static_cast<int>(g.board.TimeCells().size());
  for (const auto& [at, c] : cells) sceneTimeItems += c.at(4) == static_cast<int>(BlockType::TIME);
  if (time && sceneTimeItems < coreTimeItems) {
    clockDecides = true;
    return "";
  }
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      const Cell& c = g.board.At(x, y);
      auto it = cells.find({x, y});
      const std::string cell = "cell (" + std::to_string(x) + "," + std::to_string(y) + ") ";
      if (c.status != BlockState::IS_CHECKED) {
        if (it != cells.end() && (it->second.at(2) != 0 || it->second.at(4) != 0)) return cell + "is " + it->second.dump() + ", the core's is empty";
        continue;
      }
      if (it == cells.end()) return cell + "is empty, the core's filled";
      const auto& v = it->second;
      if (v.at(2) != 2 || v.at(3) != static_cast<int>(c.color) || v.at(4) != static_cast<int>(c.type) ||
          (!(time && c.type == BlockType::TIME) && v.at(5) != CountOf(c)))
        return cell + v.dump() + ", the core's colour " + std::to_string(static_cast<int>(c.color)) + " item " +
               std::to_string(static_cast<int>(c.type)) + " count " + std::to_string(CountOf(c));
    }
  return "";
}

struct SceneTally {
  long long moves = 0;
  int clockStops = 0;
};

// The scene through the driver, played by the bot (which checks each move against its oracle),
// the core replaying each move beside it.
SceneTally SceneGame(GameMod mode, const PieceCatalogue& catalogue, std::uint64_t seed, const std::string& tilora) {
  SceneTally tally;
  const fs::path data = fs::temp_directory_path() / ("tilora-sim-check-" + std::to_string(::getpid()) + "-" + std::to_string(seed) + ModeName(mode));
  fs::remove_all(data);
  fs::create_directories(data);
  GameState g = NewSeededGame(mode, seed, catalogue);
  bool comparing = true;
  std::optional<Choice> pending;
  int move = 0;
  auto compare = [&](const nlohmann::json& state) {
    if (!comparing) return;
    bool clockDecides = false;
    const std::string diff = SceneDifference(g, state, clockDecides);
    if (clockDecides || (mode == GameMod::Time && state.at("status") == 2 && g.end == EndReason::None)) {
      comparing = false;  // the scene's clock has taken a hand
      ++tally.clockStops;
      return;
    }
    if (!diff.empty()) throw Disagreement(Where(mode, seed, move) + "the scene and the core differ: " + diff);
  };
  {
    Bot::DriverPipe pipe(tilora, {"--data-dir", data.string(), "--seed", std::to_string(seed), "--play", ModeName(mode)});
    Bot::BotOptions options;
    options.onDrag = [&](int slot, int x, int y) { pending = Choice{static_cast<std::size_t>(slot), Block(x, y)}; };
    options.onSettled = [&](const nlohmann::json& state) {
      ++move;
      if (!comparing || !pending) return;
      SeededMove(g, pending->slot, pending->anchor, catalogue);
      ++tally.moves;
      compare(state);
    };
    Bot::BotPlayer bot(pipe, pipe.Do("frames 1"), options);
    bot.SetSeed(seed);
    compare(bot.state());
    for (;;) {
      while (bot.PlayMove()) {
      }
      const bool revived = bot.FinishEnd();
      if (comparing && g.end == EndReason::None) comparing = false;  // the clock ended it: the core did not see the time
      if (comparing) {
        const bool offered = OfferContinue(g);
        if (revived != offered) throw Disagreement(Where(mode, seed, move) + "the continue offer differs");
        if (revived) {
          SeededRevive(g, catalogue);
          compare(bot.state());
        }
      }
      if (!revived) break;
    }
    pipe.Kill();
  }
  fs::remove_all(data);
  return tally;
}

}  // namespace

int RunAgreement(const PieceCatalogue& catalogue, const AgreementOptions& o) {
  try {
    for (GameMod mode : {GameMod::Classic, GameMod::Time, GameMod::Bomb}) {
      std::atomic<long long> moves{0};
      std::atomic<int> next{0};
      std::mutex lock;
      std::string failure;
      auto worker = [&] {
        for (int i; (i = next++) < o.coreGames;) {
          try {
            moves += CoreGames(mode, catalogue, o.seed + static_cast<std::uint64_t>(i), 1);
          } catch (const std::exception& e) {
            std::lock_guard<std::mutex> g(lock);
            if (failure.empty()) failure = e.what();
            next = o.coreGames;
          }
        }
      };
      std::vector<std::thread> threads;
      for (int j = 1; j < o.jobs; ++j) threads.emplace_back(worker);
      worker();
      for (auto& t : threads) t.join();
      if (!failure.empty()) throw Disagreement(failure);
      std::printf("core and oracle agree: %s, %d games, %lld moves\n", ModeName(mode), o.coreGames, moves.load());
      std::fflush(stdout);
    }
    for (GameMod mode : {GameMod::Classic, GameMod::Time, GameMod::Bomb}) {
      if (o.sceneGames <= 0) break;
      long long moves = 0;
      int clockStops = 0;
      for (int i = 0; i < o.sceneGames; ++i) {
        const SceneTally t = SceneGame(mode, catalogue, o.seed + static_cast<std::uint64_t>(i), o.tilora);
        moves += t.moves;
        clockStops += t.clockStops;
      }
      std::printf("scene, core and oracle agree: %s, %d games, %lld moves compared%s\n", ModeName(mode), o.sceneGames, moves,
                  mode == GameMod::Time ? (" (" + std::to_string(clockStops) + " games compared up to where the clock took a hand)").c_str() : "");
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tilora_sim check: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace Tilora::Sim
