/*
 * Turns a day number into a repeatable game, plays it and rates the result. Seed mixes the day
 * with a part and an index, so the deck, the start board and the item draws of a move come from
 * separate streams. MakeDailyDeal draws the pieces first, then looks for a start board that takes
 * the first tray; NewDailyGame makes a GameState of that deal, and DailyMove advances it through
 * Move. PlayDaily runs one game with a given chooser, while StrongDailyGame searches many and its
 * score sets the star targets. Nothing is kept between calls: all state is in the deal and the
 * GameState passed in.
 */
#include "game/rules/Daily.h"

#include "game/rules/Policy.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <optional>

namespace Tilora::Game::Rules {

namespace {

namespace chr = std::chrono;

// Day 0. Day numbers feed Seed, so moving this date would give every calendar date another game.
constexpr chr::sys_days kFirstDay = chr::sys_days{chr::year{2026} / chr::January / 1};

// Builds the date without checking it: 30 February comes out as a value whose ok() is false.
chr::year_month_day Ymd(CivilDate d) {
  return chr::year{d.year} / chr::month{static_cast<unsigned>(d.month)} / chr::day{static_cast<unsigned>(d.day)};
}

// Each part of a day's game draws from a stream of its own, so that one part never shifts
// another's draws.
enum class Part : std::uint64_t { Deck = 1, Board = 2, Move = 3 };

// The part sits in the top byte and the index in the low bits, so small indices cannot run into
// the part. A negative day is widened with its sign and then wraps as unsigned, which is well
// defined.
std::uint64_t Seed(int day, Part part, int index = 0) {
  std::uint64_t z = (static_cast<std::uint64_t>(static_cast<std::int64_t>(day)) * 0x9E3779B97F4A7C15ull) ^
                    (static_cast<std::uint64_t>(part) << 56) ^ static_cast<std::uint64_t>(index);
  // Shifts and odd multipliers can be undone, so two different values of z here never end as the
  // same seed. Changing a constant changes the game of every day.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Group sizes in catalogue order, which is what DealPiece needs to pick a piece by its indices
// without building it.
std::vector<int> GroupSizes(const PieceCatalogue& catalogue) {
  std::vector<int> sizes;
  for (const auto& group : catalogue.groups) sizes.push_back(static_cast<int>(group.size()));
  return sizes;
}

// One try at a start board: pieces of the catalogue dropped at random places, each kept only when
// it completes no line and stays within the largest count; none when it ends below the smallest.
std::optional<std::vector<StartBlock>> DrawStart(RandomStream& random, const PieceCatalogue& catalogue, const std::vector<int>& sizes) {
  // Bounds the loop, since a crowded board may refuse piece after piece; a refused piece uses up a
  // try and its draws.
  constexpr int kTries = 120;
  const int size = RuleOf(DAILY_RULES_OF).gridSize;
  // The count to stop at, not an exact size: with 14 wanted and 13 placed, a piece of four ends
  // the board at 17.
  const int wanted = random.Range(DAILY_START_MIN, DAILY_START_MAX + 1);
  Board board(size);
  std::vector<StartBlock> out;
  for (int t = 0; t < kTries && static_cast<int>(out.size()) < wanted; ++t) {
    const Piece piece = MakePiece(catalogue, DealPiece(GameLevel::MEDIUM, sizes, false, random));
    // Two statements: the order a call's arguments are worked out in differs between compilers.
    const int x = random.Range(0, size);
    const int y = random.Range(0, size);
    const Block anchor(x, y);
    const auto cover = board.CoverAt(anchor, piece.blocks);
    // The cap counts whole pieces: at 22 blocks a piece of three is skipped, one of two still goes
    // in.
    if (!cover || out.size() + cover->size() > static_cast<std::size_t>(DAILY_START_MAX)) continue;
    // The piece is tried on a copy, so one that completes a line leaves the real board as it was.
    Board trial = board;
    for (const Block& c : *cover) trial.Fill(c, piece.color);
    if (!trial.LinesThrough(*cover).empty()) continue;
    board = std::move(trial);
    for (const Block& c : *cover) out.push_back({c, piece.color});
  }
  // At least 12 were wanted, so this happens when the tries ran out first.
  if (static_cast<int>(out.size()) < DAILY_START_MIN) return std::nullopt;
  return out;
}

// A start that always holds: the smallest count in the two bottom rows' left halves, leaving
// eight empty rows for any piece.
std::vector<StartBlock> FallbackStart(RandomStream& random) {
  // Fills six columns of row 0, then of row 1: i = 7 gives column 1, row 1. Only the colours are
  // drawn, from wherever the failed attempts left the stream, so they too repeat for the day.
  std::vector<StartBlock> out;
  for (int i = 0; i < DAILY_START_MIN; ++i)
    out.push_back({Block(i % (DAILY_START_MIN / 2), i / (DAILY_START_MIN / 2)), static_cast<BlockColor>(random.Range(0, BLOCK_COLOR_COUNT))});
  return out;
}

// Tests each piece of the first tray alone against the start board; it does not promise that all
// of them fit one after another.
bool FirstTrayFits(const std::vector<StartBlock>& start, const std::vector<PieceChoice>& pieces, const PieceCatalogue& catalogue) {
  Board board(RuleOf(DAILY_RULES_OF).gridSize);
  for (const StartBlock& s : start) board.Fill(s.at, s.color);
  for (std::size_t i = 0; i < std::min(pieces.size(), TRAY_SLOTS); ++i)
    if (!board.Fits(MakePiece(catalogue, pieces[i]).blocks)) return false;
  return true;
}

}  // namespace

// The range tests run first because chrono's month and day hold small unsigned values, where a
// large or negative int could turn into a valid one. ok() then refuses days the month lacks, such
// as 29 February 2026.
bool IsValidDate(CivilDate d) { return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && Ymd(d).ok(); }

// Gives 0 for a month outside 1 to 12; leap years come from the calendar, so February 2028 has 29
// days.
int DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return static_cast<int>(static_cast<unsigned>((chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::last).day()));
}

// 1 February 2026 gives 31. Pass a date that IsValidDate accepts: with a month out of range the
// conversion's result is unspecified.
int DayNumber(CivilDate d) { return static_cast<int>((chr::sys_days{Ymd(d)} - kFirstDay).count()); }

// The inverse of DayNumber for valid dates: 31 gives 1 February 2026 and -1 gives 31 December
// 2025.
CivilDate DateOfDay(int dayNumber) {
  const chr::year_month_day ymd{kFirstDay + chr::days{dayNumber}};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())), static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// The ISO numbering runs from 1 for Monday to 7 for Sunday, hence the minus one. Day 0 is a
// Thursday and gives 3.
int Weekday(int dayNumber) { return static_cast<int>(chr::weekday{kFirstDay + chr::days{dayNumber}}.iso_encoding()) - 1; }

DailyDeal MakeDailyDeal(int day, const PieceCatalogue& catalogue) {
  DailyDeal deal;
  deal.day = day;
  const std::vector<int> sizes = GroupSizes(catalogue);
  // The deck grows harder as the game goes on: a fifth of it at each level, easiest first.
  SeededStream deck(Seed(day, Part::Deck));
  const int levels = static_cast<int>(PERCENTAGE_LEVELS.size());
  // Integer division cuts the deck into equal runs: with five levels, pieces 0 to 5 get level 0
  // and piece 29 gets level 4. The pieces must be ready before the board search, which tests the
  // first tray.
  for (int i = 0; i < DAILY_PIECES; ++i)
    deal.pieces.push_back(DealPiece(static_cast<GameLevel>(i * levels / DAILY_PIECES), sizes, false, deck));

  constexpr int kAttempts = 64;
  SeededStream board(Seed(day, Part::Board));
  // The attempts share one stream, so each goes on from the draws of the one before; seeding anew
  // in the loop would repeat the same board.
  for (int a = 0; a < kAttempts; ++a) {
    auto start = DrawStart(board, catalogue, sizes);
    if (start && FirstTrayFits(*start, deal.pieces, catalogue)) {
      deal.start = std::move(*start);
      return deal;
    }
  }
  deal.start = FallbackStart(board);
  return deal;
}

GameState NewDailyGame(const DailyDeal& deal, const PieceCatalogue& catalogue) {
  GameState g;
  g.mode = GameMod::Daily;
  g.board = Board(RuleOf(GameMod::Daily).gridSize);
  for (const StartBlock& s : deal.start) g.board.Fill(s.at, s.color);
  // The deal is split here with no overlap: the first pieces go to the tray and the rest to the
  // deck. The deck is set even when nothing is left for it, because its presence tells Move not to
  // deal at random and lets the game end as AllPlaced.
  const std::size_t first = std::min(deal.pieces.size(), TRAY_SLOTS);
  for (std::size_t i = 0; i < first; ++i) g.tray.push_back(MakePiece(catalogue, deal.pieces[i]));
  g.deck.emplace(deal.pieces.begin() + static_cast<std::ptrdiff_t>(first), deal.pieces.end());
  g.life = 0;  // everyone plays the same game: no continue
  return g;
}

int PiecesLeft(const GameState& g) { return static_cast<int>(g.tray.size() + (g.deck ? g.deck->size() : 0)); }

SeededStream DailyMoveStream(int day, int move) { return SeededStream(Seed(day, Part::Move, move)); }

// The move number comes from the pieces left before the move: 30 left gives 1, 29 left gives 2. A
// refused move removes no piece, so a second try gets the same draws. The sum relies on a deal of
// DAILY_PIECES pieces.
MoveResult DailyMove(GameState& g, int day, std::size_t slot, Block anchor, const PieceCatalogue& catalogue) {
  SeededStream stream = DailyMoveStream(day, DAILY_PIECES - PiecesLeft(g) + 1);
  return Move(g, slot, anchor, catalogue, stream);
}

// A strong score of 1234 gives 280, 610 and 1230: the shares 289, 617 and 1234 with their last
// digit dropped. A negative score counts as 0, and all three targets are then 10.
std::array<int, 3> TargetsForScore(int strongScore) {
  std::array<int, 3> t{};
  for (std::size_t i = 0; i < t.size(); ++i) {
    const long long share = static_cast<long long>(std::max(strongScore, 0)) * DAILY_TARGET_PERMILLE[i] / 1000;
    t[i] = std::max(10, static_cast<int>(share / 10 * 10));
  }
  return t;
}

// Stops early when `choose` gives nothing or a move is refused; `end` then stays None. A refused
// move changes nothing, so going on could ask for the same move for ever.
DailyPlay PlayDaily(const DailyDeal& deal, const PieceCatalogue& catalogue, const std::function<std::optional<Choice>(const GameState&)>& choose) {
  DailyPlay play;
  GameState g = NewDailyGame(deal, catalogue);
  while (g.end == EndReason::None) {
    const std::optional<Choice> c = choose(g);
    if (!c) break;
    if (!DailyMove(g, deal.day, c->slot, c->anchor, catalogue).placed) break;
    play.moves.push_back(*c);
  }
  play.score = g.score;
  play.end = g.end;
  return play;
}

namespace {

// How promising a game in the search is: its score first, then rows and columns filling up
// (the square of each one's blocks, so lines near full count most: they clear together), and no
// cells shut in, which pieces to come would have to leave empty.
long long SearchValue(const GameState& g) {
  // In these weights a point is worth 8 and a shut-in cell costs 60, as much as 7.5 points. A row
  // going from 8 to 9 blocks gains 17 * 3 = 51, one going from 1 to 2 only 9.
  constexpr long long kScore = 8, kLines = 3, kShutIn = 60;
  const int n = g.board.Size();
  const FilledRows rows = g.board.Rows();
  long long lines = 0;
  for (int y = 0; y < n; ++y) {
    const int c = std::popcount(rows[static_cast<std::size_t>(y)]);
    lines += c * c;
  }
  for (int x = 0; x < n; ++x) {
    int c = 0;
    for (int y = 0; y < n; ++y) c += static_cast<int>(rows[static_cast<std::size_t>(y)] >> x & 1u);
    lines += c * c;
  }
  return g.score * kScore + lines * kLines - ShutInCells(rows, n) * kShutIn;
}

// Meant for games of one layer, which have placed equally many pieces and so share the rest of the
// deck. Trays are compared slot by slot, so the same pieces in another order count as different;
// colours and items are not compared.
bool SamePosition(const GameState& a, const GameState& b) {
  if (a.score != b.score || a.tray.size() != b.tray.size() || a.board.Rows() != b.board.Rows()) return false;
  for (std::size_t i = 0; i < a.tray.size(); ++i)
    if (a.tray[i].levelId != b.tray[i].levelId || a.tray[i].puzzleId != b.tray[i].puzzleId || a.tray[i].angle != b.tray[i].angle)
      return false;
  return true;
}

}  // namespace

// A beam search by layers: layer d holds kept games after d moves, and finished games go to
// `consider` instead of the next layer. A move uses up a piece, so the deal runs out and an empty
// layer ends the loop.
DailyPlay StrongDailyGame(const DailyDeal& deal, const PieceCatalogue& catalogue) {
  struct Node {
    GameState game;
    int parent = -1;  // in the layer before
    Choice move;
    long long value = 0;
  };
  // A finished game: `layer` and `parent` name the node it was reached from, `move` the last move
  // played there.
  struct Ended {
    int layer = 0, parent = 0;
    Choice move;
    int score = 0;
    EndReason end = EndReason::None;
  };
  std::vector<std::vector<Node>> layers(1);
  layers[0].push_back(Node{NewDailyGame(deal, catalogue), -1, Choice{}, 0});
  std::optional<Ended> best;
  const auto consider = [&](const Ended& e) {
    // Only a higher score replaces the best, so of equal scores the first found stays, which keeps
    // the result repeatable.
    if (!best || e.score > best->score) best = e;
  };
  while (!layers.back().empty()) {
    const std::vector<Node>& layer = layers.back();
    const int depth = static_cast<int>(layers.size()) - 1;
    std::vector<Node> next;
    for (std::size_t i = 0; i < layer.size(); ++i) {
      const Node& node = layer[i];
      std::vector<RatedDrop> drops = RateDrops(node.game);
      if (drops.empty()) {
        // The game stopped at the node itself, so its last move is the node's own, made from the
        // layer before. For the start node this gives layer -1, meaning no moves at all.
        consider({depth - 1, node.parent, node.move, node.game.score, EndReason::NoMove});
        continue;
      }
      // The best-looking drops first: most lines, fewest shut-in cells, most contact; ties keep
      // the order they were found in.
      std::stable_sort(drops.begin(), drops.end(), [](const RatedDrop& a, const RatedDrop& b) {
        if (a.lines != b.lines) return a.lines > b.lines;
        if (a.holes != b.holes) return a.holes < b.holes;
        return a.contact > b.contact;
      });
      if (drops.size() > static_cast<std::size_t>(DAILY_BRANCH)) drops.resize(static_cast<std::size_t>(DAILY_BRANCH));
      for (const RatedDrop& d : drops) {
        Node child{node.game, static_cast<int>(i), d.choice};
        DailyMove(child.game, deal.day, d.choice.slot, d.choice.anchor, catalogue);
        if (child.game.end != EndReason::None) {
          consider({depth, static_cast<int>(i), d.choice, child.game.score, child.game.end});
          continue;
        }
        child.value = SearchValue(child.game);
        next.push_back(std::move(child));
      }
    }
    // A stable sort, because the order of equal values would otherwise depend on the library and
    // could change which games are kept.
    std::stable_sort(next.begin(), next.end(), [](const Node& a, const Node& b) { return a.value > b.value; });
    std::vector<Node> kept;
    for (Node& c : next) {
      if (kept.size() >= static_cast<std::size_t>(DAILY_BEAM)) break;
      bool seen = false;
      // A repeated position takes no place in the beam, which leaves room for a different game.
      for (const Node& k : kept) seen = seen || SamePosition(k.game, c.game);
      if (!seen) kept.push_back(std::move(c));
    }
    layers.push_back(std::move(kept));
  }
  DailyPlay play;
  if (!best) return play;
  play.score = best->score;
  play.end = best->end;
  // The moves back from the end, through each node's parent.
  std::vector<Choice> moves;
  // A game ended by its third move has layer 2: the ending move goes in first, then those of the
  // nodes in layers 2 and 1. Layer 0 is the start and has no move. The list is then reversed into
  // playing order.
  int layer = best->layer, index = best->parent;
  if (layer >= 0) moves.push_back(best->move);
  while (layer > 0) {
    const Node& n = layers[static_cast<std::size_t>(layer)][static_cast<std::size_t>(index)];
    moves.push_back(n.move);
    index = n.parent;
    --layer;
  }
  play.moves.assign(moves.rbegin(), moves.rend());
  return play;
}

int GreedyDailyScore(const DailyDeal& deal, const PieceCatalogue& catalogue) {
  return PlayDaily(deal, catalogue, [](const GameState& g) { return ChooseGreedy(g); }).score;
}

std::array<int, 3> DailyTargets(const DailyDeal& deal, const PieceCatalogue& catalogue) {
  return TargetsForScore(StrongDailyGame(deal, catalogue).score);
}

// Counts each target by itself, so equal targets are earned together: with all three at 10, a
// score of 10 gives three stars.
int StarsFor(int score, const std::array<int, 3>& targets) {
  int stars = 0;
  for (int t : targets) stars += score >= t;
  return stars;
}

// With stars on days 1 to 3 and today day 4, the run ends at 0 and the walk back from day 3 gives
// a current streak of 3. Both streaks are 0 when `first` is after `today`. `starred` may be asked
// twice about a day.
Streaks CountStreaks(int first, int today, const std::function<bool(int)>& starred) {
  Streaks s;
  int run = 0;
  for (int d = first; d <= today; ++d) {
    run = starred(d) ? run + 1 : 0;
    s.best = std::max(s.best, run);
  }
  // Today without a star yet leaves yesterday's run standing.
  s.current = run;
  if (run == 0)
    for (int d = today - 1; d >= first && starred(d); --d) ++s.current;
  return s;
}

}  // namespace Tilora::Game::Rules
