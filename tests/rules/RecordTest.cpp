// The game record: games of every mode (Time with its ticks, Daily, revives) written, read back
// and replayed to the score and end they were played to; records that are not legal games, and
// texts that are not records, refused with the entry or the fault named; the catalogue's hash.
#include "GameShapedCatalogue.h"

#include "game/rules/Policy.h"
#include "game/rules/Record.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace Tilora::Game::Rules {
namespace {

// Builds a fresh catalogue on each call, so a test may alter the one it gets without touching what
// later calls return.
PieceCatalogue Catalogue() { return Testing::GameShapedCatalogue(); }

// The record and the state its play ended in, side by side: tests replay the first and hold the
// result against the second.
struct Played {
  GameRecord record;
  GameState game;
};

// A game played as the game plays one, its record kept on the way: `think` ticks before each move
// (Time), the continue taken while a life is left, at most `maxMoves` moves.
Played Play(GameMod mode, std::uint64_t seed, PolicyKind policy, int maxMoves, int think = 150) {
  // Games and their records are made from this one catalogue, and replays get an equal one from
  // Catalogue(); a record whose catalogue hash differs is refused.
  const PieceCatalogue catalogue = Catalogue();
  const bool daily = mode == GameMod::Daily;
  // In Daily the seed serves as the day number, so seeds 3 and 40 play days 3 and 40.
  const int day = static_cast<int>(seed);
  // The random policy draws from its own stream, seeded 99 above the game's, so its choices repeat
  // from run to run.
  PolicyStream choices(seed + 99);
  // Record and game start from the same mode and seed, or the same day; if the two drifted apart,
  // the replay would deal other pieces than the ones played.
  Played p{daily ? NewDailyRecord(day, catalogue) : NewRecord(mode, seed, catalogue),
           daily ? NewDailyGame(MakeDailyDeal(day, catalogue), catalogue) : NewSeededGame(mode, seed, catalogue)};
  GameState& g = p.game;
  // Counts placed moves only: a revive goes round again without using up the allowance. Stopping
  // at maxMoves can leave a game with its end still None.
  for (int moves = 0; moves < maxMoves;) {
    if (g.end != EndReason::None) {
      if (!OfferContinue(g)) break;
      SeededRevive(g, catalogue);
      // The revive is stamped with the tick the game ended on, since the clock stands still from
      // the end until the continue is taken. One tick more and Replay refuses it, as a tampered
      // case below shows.
      p.record.entries.push_back(RecordEntry::ReviveAt(g.ticks));
      continue;
    }
    PassTime(g, think);
    // The clock may run out while thinking. Going back to the top then takes the continue or
    // stops, where going on would choose a move for a game that has ended.
    if (g.end != EndReason::None) continue;
    const auto c = policy == PolicyKind::Greedy ? ChooseGreedy(g) : ChooseRandom(g, choices);
    if (!c) break;
    const MoveResult m = daily ? DailyMove(g, day, c->slot, c->anchor, catalogue) : SeededMove(g, c->slot, c->anchor, catalogue);
    EXPECT_TRUE(m.placed);
    // Stamped after PassTime, so the entry carries the tick the move was made on: with a think of
    // 100 the first move is at tick 100, not 0.
    p.record.entries.push_back(RecordEntry::MoveAt(c->slot, c->anchor, g.ticks));
    ++moves;
  }
  // Taken after the loop, because time can pass beyond the last entry, as when the clock runs out
  // during a think that no move follows.
  p.record.ticks = g.ticks;
  return p;
}

// Counts entries that are moves, each comparison adding 0 or 1. The entries left over are the
// revives.
int Moves(const GameRecord& r) {
  int n = 0;
  for (const RecordEntry& e : r.entries) n += e.kind == RecordEntry::Kind::Move;
  return n;
}

TEST(Record, GamesOfEveryModeReplayFromTheirTextToTheirScoreAndEnd) {
  struct Case {
    GameMod mode;
    PolicyKind policy;
    int maxMoves;
    // Ticks before each move, at 60 a second: 150 is 2.5 seconds. The greedy Time case takes 1500,
    // or 25 seconds, so a full clock of 10800 ticks lasts seven thinks and runs out in the eighth
    // unless bonuses refill it.
    int think = 150;
  };
  std::set<EndReason> ends;
  bool revived = false, timeUp = false;
  for (const Case& c : {Case{GameMod::Classic, PolicyKind::Random, 5000}, Case{GameMod::Classic, PolicyKind::Greedy, 300},
                        Case{GameMod::Time, PolicyKind::Random, 5000}, Case{GameMod::Time, PolicyKind::Greedy, 5000, 1500},
                        Case{GameMod::Bomb, PolicyKind::Greedy, 5000}, Case{GameMod::Bomb, PolicyKind::Random, 5000},
                        Case{GameMod::Daily, PolicyKind::Greedy, 100}, Case{GameMod::Daily, PolicyKind::Random, 100}}) {
    for (std::uint64_t seed : {3u, 40u}) {
      const Played p = Play(c.mode, seed, c.policy, c.maxMoves, c.think);
      SCOPED_TRACE(std::string(RecordModeName(c.mode)) + " seed " + std::to_string(seed));
      const std::string text = WriteRecord(p.record);
      // A record is a single unbroken token, with no space or newline in it.
      EXPECT_EQ(text.find_first_of(" \n"), std::string::npos);
      std::string error;
      const auto back = ReadRecord(text, error);
      ASSERT_TRUE(back) << error;
      EXPECT_EQ(*back, p.record);
      const ReplayResult r = Replay(*back, Catalogue());
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_EQ(r.score, p.game.score);
      EXPECT_EQ(r.end, p.game.end);
      EXPECT_EQ(r.moves, Moves(p.record));
      // -1 means that no entry is at fault; refused records put the index of the faulty entry
      // here.
      EXPECT_EQ(r.entry, -1);
      ends.insert(r.end);
      for (const RecordEntry& e : p.record.entries) revived = revived || e.kind == RecordEntry::Kind::Revive;
      timeUp = timeUp || r.end == EndReason::TimeUp;
    }
  }
  // The sample reaches every end, a game still going on, the revives and a clock run out.
  EXPECT_EQ(ends, (std::set<EndReason>{EndReason::None, EndReason::NoMove, EndReason::TimeUp, EndReason::BombBlast, EndReason::AllPlaced}));
  EXPECT_TRUE(revived);
  EXPECT_TRUE(timeUp);
}

TEST(Record, TimeRecordsCarryEachEntrysTickAndTheTicksPlayed) {
  const Played p = Play(GameMod::Time, 3, PolicyKind::Greedy, 6, 100);
  // The tick checks below index entries 0 and 5, and the expected text spells out six ticks, so
  // the play must give exactly six entries.
  ASSERT_EQ(p.record.entries.size(), 6u);
  EXPECT_EQ(p.record.entries[0].tick, 100);
  EXPECT_EQ(p.record.entries[5].tick, 600);
  GameRecord later = p.record;
  later.ticks = 600 + 2 * 60;  // two seconds of play after the last move
  const std::string text = WriteRecord(later);
  // The text holds each tick as the distance from the entry before, so entries at 100, 200 up to
  // 600 are written as six times 100. The ticks played are written whole: 600 + 120 = 720.
  EXPECT_NE(text.find(R"("ticks":[100,100,100,100,100,100],"played":720})"), std::string::npos) << text;
  // The clock ran on after the last entry: the same game, two seconds shorter of time.
  GameState g = p.game;
  PassTime(g, 120);
  std::string error;
  const ReplayResult r = Replay(*ReadRecord(text, error), Catalogue());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.score, g.score);
  // Played on until the clock runs out, the record ends in time_up where it ran out, and not a
  // tick later: the clock stands still at the end.
  const int out = 600 + p.game.clock + 1;
  // At tick 600 the clock has p.game.clock ticks left, and play ends one tick after those are used
  // up. With 9000 left, for instance, the end would fall on tick 600 + 9000 + 1 = 9601.
  later.ticks = out;
  EXPECT_EQ(Replay(later, Catalogue()).end, EndReason::TimeUp);
  later.ticks = out + 1;
  EXPECT_NE(Replay(later, Catalogue()).error.find("past the end of play at " + std::to_string(out)), std::string::npos);
}

TEST(Record, RecordsThatAreNotLegalGamesAreRefusedNamingTheEntry) {
  const Played classic = Play(GameMod::Classic, 3, PolicyKind::Random, 5000);
  const Played time = Play(GameMod::Time, 3, PolicyKind::Random, 5000);
  const Played daily = Play(GameMod::Daily, 3, PolicyKind::Greedy, 100);
  // These checks guard the tampering below: a move after the end needs a finished game, the cases
  // that edit entries 0 to 5 need records long enough, and a third revive is refused for want of a
  // life only when two were taken before.
  ASSERT_NE(classic.game.end, EndReason::None);
  ASSERT_GT(classic.record.entries.size(), 10u);
  ASSERT_GT(time.record.entries.size(), 10u);
  ASSERT_EQ(classic.record.entries.size() - static_cast<std::size_t>(Moves(classic.record)), 2u);  // both continues taken
  // Index of the first revive in the Time game. The search reads with at(), so a game without a
  // revive throws instead of reading past the entries.
  int firstRevive = 0;
  while (time.record.entries.at(static_cast<std::size_t>(firstRevive)).kind != RecordEntry::Kind::Revive) ++firstRevive;
  struct Case {
    const char* name;
    // A reference, so the three games above must outlive the table. The loop copies the record
    // before tampering, which keeps the cases independent of each other.
    const Played& base;
    std::function<void(GameRecord&)> tamper;
    // Counted from 0, while the message counts from 1: index 4 is reported as "entry 5".
    int entry;  // the entry named, -1 for the record as a whole
    // A part of the message is enough to match.
    const char* saying;
  };
  // Each case breaks one rule, and the replay stops at the first entry that breaks it. The late
  // move comes more than GAME_TICKS after the entry before it; as bonuses cannot fill the clock
  // past GAME_TICKS, it must have run out by then, whatever was earned. The faults marked -1
  // belong to the record as a whole, such as its version, hash, day or size.
  const Case cases[] = {
      {"a piece on a taken cell", classic, [](GameRecord& r) { r.entries[1] = RecordEntry::MoveAt(0, r.entries[0].anchor); r.entries.resize(2); },
       1, "entry 2 (move 2): the piece does not fit there"},
      {"a piece off the board", classic, [](GameRecord& r) { r.entries[4].anchor = Block(12, 3); }, 4, "entry 5 (move 5): the piece does not fit there"},
      {"a move after the end", classic, [](GameRecord& r) { r.entries.push_back(RecordEntry::MoveAt(0, {0, 0})); },
       static_cast<int>(classic.record.entries.size()), "a move after the game ended"},
      {"an empty slot", classic, [](GameRecord& r) { r.entries[2].slot = 3; }, 2, "entry 3 (move 3): slot 3 holds no piece"},
      {"a negative slot", classic, [](GameRecord& r) { r.entries[0].slot = -1; }, 0, "slot -1 holds no piece"},
      {"a revive before the end", classic, [](GameRecord& r) { r.entries.insert(r.entries.begin() + 3, RecordEntry::ReviveAt()); }, 3,
       "entry 4 (revive): no continue is offered: the game has not ended"},
      {"a third revive", classic, [](GameRecord& r) { r.entries.push_back(RecordEntry::ReviveAt()); },
       static_cast<int>(classic.record.entries.size()), "no continue is offered: no life is left"},
      {"a daily revive", daily, [](GameRecord& r) { r.entries.push_back(RecordEntry::ReviveAt()); },
       static_cast<int>(daily.record.entries.size()), "no continue is offered: no life is left"},
      {"a daily move past the deck", daily, [](GameRecord& r) { r.entries.push_back(RecordEntry::MoveAt(0, {0, 0})); },
       static_cast<int>(daily.record.entries.size()), "a move after the game ended"},
      {"a tick going back", time, [](GameRecord& r) { r.entries[3].tick = r.entries[2].tick - 1; }, 3, "entry 4 (move 4): its tick"},
      {"a move after the clock ran out", time, [](GameRecord& r) { r.entries[5].tick += GAME_TICKS + 1; }, 5, "a move after the clock ran out"},
      {"a revive after the clock stood still", time, [](GameRecord& r) {
         // Shifts each revive by one tick, yet the first is the one named, because the replay gets
         // no further.
         for (RecordEntry& e : r.entries)
           if (e.kind == RecordEntry::Kind::Revive) e.tick += 1;
       }, firstRevive, "(revive): its tick"},
      {"an end before the last entry", time, [](GameRecord& r) { r.ticks = r.entries.back().tick - 1; }, -1, "the record ends at tick"},
      {"another catalogue", classic, [](GameRecord& r) { r.catalogueHash ^= 1; }, -1, "the piece catalogue differs"},
      {"newer rules", classic, [](GameRecord& r) { r.rulesVersion = RULES_VERSION + 1; }, -1, "is not this game's"},
      {"a newer format", classic, [](GameRecord& r) { r.formatVersion = RECORD_FORMAT + 1; }, -1, "record format 2 is not known"},
      {"a day before the first", daily, [](GameRecord& r) { r.day = -1; }, -1, "day -1 is not a day of the daily game"},
      {"too many entries", classic, [](GameRecord& r) { r.entries.resize(MAX_RECORD_ENTRIES + 1); }, -1, "more than 20000 entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRecord r = c.base.record;
    c.tamper(r);
    const ReplayResult result = Replay(r, Catalogue());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(c.saying), std::string::npos) << result.error;
    EXPECT_EQ(result.entry, c.entry);
  }
  // The same game untampered replays: the faults above are the tampering's.
  EXPECT_TRUE(Replay(classic.record, Catalogue()).ok);
}

TEST(Record, TextsThatAreNotRecordsAreRefusedNeverMisread) {
  const std::string good = WriteRecord([] {
    GameRecord r = NewRecord(GameMod::Classic, 7, Catalogue());
    // Slot 0 at (0, 10) packs to 10, which is "0a" in base 36. The letter is needed by the case
    // that writes it as a capital.
    r.entries = {RecordEntry::MoveAt(0, {0, 10})};
    return r;
  }());
  std::string error;
  ASSERT_TRUE(ReadRecord(good, error)) << error;
  ASSERT_NE(good.find(R"("entries":"0a")"), std::string::npos) << good;
  EXPECT_TRUE(ReadRecord(" \n" + good + "\n", error)) << error;  // whitespace between tokens, a file's newline
  // The text to be replaced must be there: if find fails, replace throws std::out_of_range, so a
  // change in the writer's output stops the test instead of letting a case run on an unaltered
  // text.
  const auto replaced = [](std::string t, const std::string& from, const std::string& to) {
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const auto with = [&](const std::string& from, const std::string& to) { return replaced(good, from, to); };
  struct Case {
    std::string text;
    const char* saying;
  };
  // Built from RULES_VERSION so that the cases keep matching when the rules' version goes up.
  const std::string rules = R"("rules":)" + std::to_string(RULES_VERSION);
  // Several cases sit just past a limit. The seed 18446744073709551616 is 2^64, one more than 64
  // bits hold. "zy" is 35 * 36 + 34 = 1294, between the highest move, 1279, and the revive, "zz" =
  // 1295. The long run of zeros makes 20001 entries, one too many. Trailing spaces are allowed in
  // themselves, so the last case can fail on length alone. Format 2 with an unknown member is
  // still reported as an unknown format, so the version is judged first.
  const Case cases[] = {
      {with(R"("format":1)", R"("format":2)"), "record format 2 is not known"},
      {R"({"format":2,"anything":[{"new":true}]})", "record format 2 is not known"},
      {with(R"("format":1,)" + rules, rules + R"(,"format":1)"), "first member is not \"format\""},
      {"", "expected '{'"},
      {"[1]", "expected '{'"},
      {good.substr(0, good.size() - 1), "expected '}'"},
      {good + "x", "text after the record"},
      {with(rules, rules + ".0"), "not whole"},
      {with(rules, R"("rules":0)" + std::to_string(RULES_VERSION)), "leading zero"},
      {with(rules, R"("rules":99999999999999999999)"), "too large"},
      {with(R"("mode":"classic")", R"("mode":"classic","mode":"time")"), "\"mode\" twice"},
      {with(R"("mode":"classic")", R"("mode":"Classic")"), "unknown mode"},
      {with(R"("mode":"classic")", R"("mode":"cl\u0061ssic")"), "escape"},
      {with(R"("mode":"classic")", R"("mode":"classic","extra":1)"), "unknown member \"extra\""},
      {with(R"(,"entries":"0a")", ""), "no \"entries\""},
      {with(R"("seed":"7")", R"("seed":"-7")"), "seed is not a 64-bit whole number"},
      {with(R"("seed":"7")", R"("seed":"18446744073709551616")"), "seed is not a 64-bit whole number"},
      {with(R"("seed":"7")", R"("date":"2026-03-14")"), "date outside the daily game"},
      {with(R"("mode":"classic","seed":"7")", R"("mode":"daily","date":"2025-12-31")"), "not a day of the daily game"},
      {with(R"("mode":"classic","seed":"7")", R"("mode":"daily","date":"2026-02-30")"), "not a day of the daily game"},
      {with(R"("mode":"classic","seed":"7")", R"("mode":"daily","date":"2026-3-14")"), "not a day of the daily game"},
      {with(R"("mode":"classic")", R"("mode":"daily")"), "daily record with a seed"},
      {with(R"("mode":"classic")", R"("mode":"time")"), "Time record without its ticks"},
      {with(R"("entries":"0a")", R"("entries":"0a","ticks":[5],"played":5)"), "ticks outside Time mode"},
      {replaced(with(R"("mode":"classic")", R"("mode":"time")"), R"("entries":"0a")", R"("entries":"0a","ticks":[1,2],"played":3)"), "differ in length"},
      {with(R"("entries":"0a")", R"("entries":"0")"), "odd length"},
      {with(R"("entries":"0a")", R"("entries":"0A")"), "not two base-36 digits"},
      {with(R"("entries":"0a")", R"("entries":"zy")"), "neither a move nor a revive"},
      {with(R"("catalogue":")", R"("catalogue":"0)"), "not 16 hex digits"},
      {with(R"("entries":"0a")", "\"entries\":\"" + std::string(2 * (MAX_RECORD_ENTRIES + 1), '0') + "\""), "more than 20000 entries"},
      {good + std::string(MAX_RECORD_TEXT, ' '), "longer than"},
  };
  for (const Case& c : cases) {
    // Cut short, as some of the texts run to tens of thousands of characters.
    SCOPED_TRACE(c.text.substr(0, 120));
    // Cleared so that a reason left by the case before cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(ReadRecord(c.text, error));
    EXPECT_NE(error.find(c.saying), std::string::npos) << error;
    // Another format's record is told apart from a broken one by the opening of the reason.
    const bool otherFormat = std::string(c.saying).rfind("record format", 0) == 0;
    // rfind with position 0 looks at the start of the string only, which makes it a test of the
    // prefix.
    EXPECT_EQ(error.rfind(otherFormat ? "record format " : "not a game record: ", 0), 0u) << error;
  }
}

TEST(Record, EntriesPackTwoCharactersAndTheWriterRefusesWhatTheTextCannotHold) {
  // The largest 64-bit seed. The text keeps seeds as quoted strings, so all twenty digits survive.
  GameRecord r = NewRecord(GameMod::Bomb, 18446744073709551615ull, Catalogue());
  // A move packs as slot * 256 + x * 16 + y. The second has all three parts at work, and the last
  // is the largest that fits, with slot 4 and both coordinates 15.
  r.entries = {RecordEntry::MoveAt(0, {0, 0}), RecordEntry::MoveAt(2, {9, 7}), RecordEntry::ReviveAt(), RecordEntry::MoveAt(4, {15, 15})};
  const std::string text = WriteRecord(r);
  // 0; 2 * 256 + 9 * 16 + 7 = 663 = 18 * 36 + 15; the revive; 4 * 256 + 255 = 1279 = 35 * 36 + 19.
  EXPECT_NE(text.find(R"("seed":"18446744073709551615")"), std::string::npos) << text;
  // The closing brace is part of the match: outside Time mode the entries come last, with no ticks
  // after them.
  EXPECT_NE(text.find(R"("entries":"00ifzzzj"})"), std::string::npos) << text;
  std::string error;
  EXPECT_EQ(ReadRecord(text, error), r) << error;
  // Each is just outside what two characters can tell apart. Slot 5 would start at 5 * 256 = 1280,
  // past the last move code; x = 16 would pack to 256, the code of slot 1 at (0, 0); y = -1 would
  // fall below zero.
  for (const RecordEntry& e : {RecordEntry::MoveAt(5, {0, 0}), RecordEntry::MoveAt(0, {16, 0}), RecordEntry::MoveAt(0, {0, -1})}) {
    GameRecord bad = r;
    bad.entries.push_back(e);
    EXPECT_THROW(WriteRecord(bad), std::invalid_argument);
  }
  // A daily record is written with its date in place of a seed.
  GameRecord daily = NewDailyRecord(DayNumber({2026, 3, 14}), Catalogue());
  EXPECT_NE(WriteRecord(daily).find(R"("mode":"daily","date":"2026-03-14","catalogue")"), std::string::npos);
  // Years are written with four digits, so this is the last day the text can hold; it is checked
  // in both directions.
  EXPECT_EQ(DayFromText("9999-12-31"), LastRecordDay());
  EXPECT_EQ(DayText(LastRecordDay()), "9999-12-31");
}

TEST(Record, CatalogueHashChangesWithAnyPiece) {
  const std::uint64_t base = CatalogueHash(Catalogue());
  // Two catalogues built separately but alike must hash alike, or a record could not be replayed
  // against a newly built one.
  EXPECT_EQ(CatalogueHash(Catalogue()), base);
  // The changes cover order and grouping as well as the blocks: the swap and the move between
  // groups keep the same templates and differ only in where they stand.
  const std::function<void(PieceCatalogue&)> changes[] = {
      [](PieceCatalogue& c) { c.groups[1][0][2] = Block(2, 1); },                   // a block moved
      [](PieceCatalogue& c) { std::swap(c.groups[1][0], c.groups[1][1]); },         // two templates swapped
      [](PieceCatalogue& c) { c.groups[3].push_back({{0, 0}}); },                    // a template added
      [](PieceCatalogue& c) { c.groups[0][2].pop_back(); },                          // a block taken off
      [](PieceCatalogue& c) { c.groups[1].push_back(c.groups[0].back()), c.groups[0].pop_back(); },  // one moved to another group
  };
  // Starts with the unchanged hash, so each change must differ from it and from the changes
  // before.
  std::set<std::uint64_t> seen{base};
  for (const auto& change : changes) {
    // A new catalogue for each change, so that the changes do not add up.
    PieceCatalogue c = Catalogue();
    change(c);
    // insert reports false for a hash already in the set, which is how a collision shows.
    EXPECT_TRUE(seen.insert(CatalogueHash(c)).second);
  }
}

}  // namespace
}  // namespace Tilora::Game::Rules
