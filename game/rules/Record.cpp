/*
 * Stores a game as compact JSON, reads it back and plays it again. WriteRecord and ReadRecord
 * mirror each other: two base-36 digits for each move or revive and, in Time mode, ticks as
 * differences. ReadRecord checks the form of the text, while Replay checks the play by starting
 * the game from its seed or day and applying the entries in order until one does not hold. The
 * catalogue hash ties a record to its piece templates, because the same draws over other templates
 * would deal other pieces.
 */
#include "game/rules/Record.h"

#include <exception>
#include <limits>
#include <stdexcept>

namespace Tilora::Game::Rules {

namespace {

// The 64-bit FNV-1a starting value and multiplier. Changing either changes the catalogue hashes,
// and Replay would then refuse records already written.
constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

// Takes the low 32 bits, lowest byte first, by shifting, so the hash does not depend on the
// machine's byte order. A negative offset goes in as two's complement: -1 is four 0xff bytes.
void Mix(std::uint64_t& h, std::int64_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    h ^= (v >> (8 * i)) & 0xffu;
    h *= kFnvPrime;
  }
}

// Serves both base 36 and hex, and must agree with DigitValue, which turns the characters back.
constexpr const char* kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
// This is 1295, above the highest move code of 1279, so a revive cannot be mistaken for a move.
constexpr int kReviveCode = 36 * 36 - 1;  // "zz"
// 5 * 16 * 16 = 1280 move codes fit in the 1296 values of two base-36 digits; a sixth slot would
// need 1536. Changing either number changes the meaning of stored entries.
constexpr int kMoveSlots = 5, kMoveCells = 16;

// Values run up to 35 whatever the base, so callers with a smaller base check the limit
// themselves. Capitals give -1.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

// The modes that writing, reading and replaying accept. A mode added here also needs its own name
// in RecordModeName, as ReadRecord finds the mode by that name.
const GameMod kModes[] = {GameMod::Classic, GameMod::Time, GameMod::Bomb, GameMod::Daily};

bool KnownMode(GameMod m) {
  for (GameMod k : kModes)
    if (k == m) return true;
  return false;
}

// Fills from the right, four bits a step, keeping leading zeros: ReadRecord insists on exactly 16
// digits.
std::string Hex16(std::uint64_t v) {
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kDigits[v & 0xfu];
  return s;
}

// The reader: one flat JSON object of strings, integers and (for "ticks") an array of integers.
class Reader {
 public:
  explicit Reader(std::string_view text) : m_text(text) {}

  // Keeps the first reason, which is nearest the cause. Returning false lets a parsing method fail
  // with a single return statement.
  bool Fail(std::string why) {
    if (m_error.empty()) m_error = std::move(why);
    return false;
  }
  const std::string& Error() const { return m_error; }

  void SkipSpace() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r')) ++m_pos;
  }
  // On a mismatch only white space is consumed, so the caller can go on to try another character,
  // as ReadRecord does around the "ticks" array.
  bool Eat(char c) {
    SkipSpace();
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }
  bool Expect(char c, const char* where) {
    if (Eat(c)) return true;
    return Fail(std::string("expected '") + c + "' " + where + " at byte " + std::to_string(m_pos));
  }
  bool AtEnd() {
    SkipSpace();
    return m_pos == m_text.size();
  }
  char Peek() {
    SkipSpace();
    return m_pos < m_text.size() ? m_text[m_pos] : '\0';
  }

  // A string of printable ASCII without escapes (no member or value of a record needs one).
  bool String(std::string& out) {
    if (!Expect('"', "to open a string")) return false;
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() && m_text[m_pos] != '"') {
      const auto c = static_cast<unsigned char>(m_text[m_pos]);
      if (c < 0x20 || c >= 0x7f || c == '\\') return Fail("a string holds an escape or a character a record never has, at byte " + std::to_string(m_pos));
      ++m_pos;
    }
    if (m_pos == m_text.size()) return Fail("a string is not closed");
    // With escapes refused above, the raw slice between the quotes is already the value.
    out.assign(m_text.substr(start, m_pos - start));
    ++m_pos;
    return true;
  }

  // A JSON integer (no fraction, no exponent) within the 64-bit range.
  bool Integer(std::int64_t& out) {
    SkipSpace();
    const std::size_t start = m_pos;
    const bool negative = m_pos < m_text.size() && m_text[m_pos] == '-';
    if (negative) ++m_pos;
    // Marks the place after the sign, so that a lone "-" counts as no digits and the leading zero
    // test looks at the first digit.
    const std::size_t digits = m_pos;
    std::uint64_t v = 0;
    while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
      const auto d = static_cast<std::uint64_t>(m_text[m_pos] - '0');
      // Tested before multiplying, so v never wraps. The same limit holds for negative numbers,
      // which means that the negation at the end cannot overflow.
      if (v > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - d) / 10) return Fail("a number is too large");
      v = v * 10 + d;
      ++m_pos;
    }
    if (m_pos == digits) return Fail("expected a whole number at byte " + std::to_string(start));
    // "0" passes and "07" does not, as JSON requires.
    if (m_text[digits] == '0' && m_pos - digits > 1) return Fail("a number has a leading zero at byte " + std::to_string(start));
    // The digit loop stops before a fraction or exponent. Without this test 1.5 would read as 1
    // and fail later with a less helpful message about the next character.
    if (m_pos < m_text.size() && (m_text[m_pos] == '.' || m_text[m_pos] == 'e' || m_text[m_pos] == 'E'))
      return Fail("a number is not whole at byte " + std::to_string(start));
    out = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    return true;
  }

 private:
  // A view, not a copy: the caller's text must outlive the reader.
  std::string_view m_text;
  // The next byte to read; it stops at the text's size.
  std::size_t m_pos = 0;
  std::string m_error;
};

// Sets `out` only on success. Each decimal number has one accepted spelling, so "007" is refused,
// while hex may start with zeros because Hex16 writes them.
bool ParseUnsigned(const std::string& s, int base, std::size_t maxDigits, std::uint64_t& out) {
  if (s.empty() || s.size() > maxDigits) return false;
  if (base == 10 && s.size() > 1 && s[0] == '0') return false;
  std::uint64_t v = 0;
  for (char c : s) {
    const int d = DigitValue(c);
    if (d < 0 || d >= base) return false;
    const auto du = static_cast<std::uint64_t>(d);
    // Tested before multiplying: 18446744073709551615 passes in decimal, and one more is refused
    // although it also has 20 digits.
    if (v > (std::numeric_limits<std::uint64_t>::max() - du) / static_cast<std::uint64_t>(base)) return false;
    v = v * static_cast<std::uint64_t>(base) + du;
  }
  out = v;
  return true;
}

// Entries are numbered from 1 and moves are counted apart from revives: after a move and a revive,
// the next move is "entry 3 (move 2)".
std::string EntryName(const GameRecord& r, std::size_t index) {
  std::string name = "entry " + std::to_string(index + 1);
  const RecordEntry& e = r.entries[index];
  if (e.kind == RecordEntry::Kind::Revive) return name + " (revive)";
  int move = 0;
  for (std::size_t i = 0; i <= index; ++i) move += r.entries[i].kind == RecordEntry::Kind::Move;
  return name + " (move " + std::to_string(move) + ")";
}

}  // namespace

// The last day whose year still has four digits, which the ten-character date form depends on.
int LastRecordDay() { return DayNumber({9999, 12, 31}); }

// Each count goes in ahead of its contents, so moving a template to another group changes the hash
// even when the blocks stay in the same sequence. Order matters as well, because pieces are chosen
// by index.
std::uint64_t CatalogueHash(const PieceCatalogue& catalogue) {
  std::uint64_t h = kFnvOffset;
  Mix(h, static_cast<std::int64_t>(catalogue.groups.size()));
  for (const auto& group : catalogue.groups) {
    Mix(h, static_cast<std::int64_t>(group.size()));
    for (const Shape& shape : group) {
      Mix(h, static_cast<std::int64_t>(shape.size()));
      for (const Block& b : shape) {
        Mix(h, b.x);
        Mix(h, b.y);
      }
    }
  }
  return h;
}

GameRecord NewRecord(GameMod mode, std::uint64_t seed, const PieceCatalogue& catalogue) {
  GameRecord r;
  r.mode = mode;
  r.seed = seed;
  r.catalogueHash = CatalogueHash(catalogue);
  return r;
}

// No seed is set: for a daily game WriteRecord stores the date in its place, and Replay makes the
// deal from the day.
GameRecord NewDailyRecord(int day, const PieceCatalogue& catalogue) {
  GameRecord r;
  r.mode = GameMod::Daily;
  r.day = day;
  r.catalogueHash = CatalogueHash(catalogue);
  return r;
}

// These names are part of the stored format. ReadRecord compares the text with them, so renaming
// one makes records already written with it unreadable.
const char* RecordModeName(GameMod m) {
  switch (m) {
    case GameMod::Classic: return "classic";
    case GameMod::Time: return "time";
    case GameMod::Bomb: return "bomb";
    case GameMod::Daily: return "daily";
  }
  return "unknown";
}

const char* EndReasonName(EndReason e) {
  switch (e) {
    case EndReason::None: return "none";
    case EndReason::NoMove: return "no_move";
    case EndReason::TimeUp: return "time_up";
    case EndReason::BombBlast: return "bomb_blast";
    case EndReason::AllPlaced: return "all_placed";
  }
  return "unknown";
}

// Overwrites the zeros counting from the end, so the year's length does not matter here: month 3,
// day 7 ends in "-03-07". The year is not padded, and DayFromText takes only four-digit years.
std::string DayText(int day) {
  const CivilDate d = DateOfDay(day);
  std::string s = std::to_string(d.year) + "-00-00";
  s[s.size() - 5] = static_cast<char>('0' + d.month / 10);
  s[s.size() - 4] = static_cast<char>('0' + d.month % 10);
  s[s.size() - 2] = static_cast<char>('0' + d.day / 10);
  s[s.size() - 1] = static_cast<char>('0' + d.day % 10);
  return s;
}

std::optional<int> DayFromText(std::string_view t) {
  // Fixing the length and the dashes first keeps the indexes below in range.
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p)
    for (std::size_t i = 0; i < lengths[p]; ++i) {
      const char c = t[starts[p] + i];
      if (c < '0' || c > '9') return std::nullopt;
      parts[p] = parts[p] * 10 + (c - '0');
    }
  const CivilDate d{parts[0], parts[1], parts[2]};
  // Digits alone let a month of 13 get this far, so the date is checked before it becomes a day
  // number.
  if (!IsValidDate(d)) return std::nullopt;
  const int day = DayNumber(d);
  if (day < FIRST_RECORD_DAY || day > LastRecordDay()) return std::nullopt;
  return day;
}

// Throws std::invalid_argument when the mode, the number of entries, a daily record's day or a
// move is outside what the format holds; no partial text is returned.
std::string WriteRecord(const GameRecord& r) {
  if (!KnownMode(r.mode)) throw std::invalid_argument("a record of an unknown mode");
  if (r.entries.size() > MAX_RECORD_ENTRIES) throw std::invalid_argument("a record of more than " + std::to_string(MAX_RECORD_ENTRIES) + " entries");
  std::string s;
  // An estimate: two characters an entry, and in Time mode four more for a comma and a difference
  // of up to three digits. A longer record still works, the string just grows.
  s.reserve(160 + r.entries.size() * (r.mode == GameMod::Time ? 6 : 2));
  // "format" has to come first, since ReadRecord refuses any other first member. The rest may be
  // read in any order.
  s += "{\"format\":" + std::to_string(r.formatVersion) + ",\"rules\":" + std::to_string(r.rulesVersion) + ",\"mode\":\"" + RecordModeName(r.mode) + "\"";
  if (r.mode == GameMod::Daily) {
    if (r.day < FIRST_RECORD_DAY || r.day > LastRecordDay()) throw std::invalid_argument("a daily record of day " + std::to_string(r.day));
    s += ",\"date\":\"" + DayText(r.day) + "\"";
  } else {
    // Written as a string because a seed can use all 64 bits, while the reader's integers stop at
    // the signed maximum.
    s += ",\"seed\":\"" + std::to_string(r.seed) + "\"";
  }
  s += ",\"catalogue\":\"" + Hex16(r.catalogueHash) + "\",\"entries\":\"";
  for (const RecordEntry& e : r.entries) {
    int code = kReviveCode;
    if (e.kind == RecordEntry::Kind::Move) {
      if (e.slot < 0 || e.slot >= kMoveSlots || e.anchor.x < 0 || e.anchor.x >= kMoveCells || e.anchor.y < 0 || e.anchor.y >= kMoveCells)
        throw std::invalid_argument("a move the record cannot hold (slot " + std::to_string(e.slot) + ", cell " + std::to_string(e.anchor.x) + "," +
                                    std::to_string(e.anchor.y) + ")");
      // Slot 1 at cell (3, 4) gives (1 * 16 + 3) * 16 + 4 = 308, which is 8 * 36 + 20 and so
      // written "8k".
      code = (e.slot * kMoveCells + e.anchor.x) * kMoveCells + e.anchor.y;
    }
    s += kDigits[code / 36];
    s += kDigits[code % 36];
  }
  s += '"';
  if (r.mode == GameMod::Time) {
    s += ",\"ticks\":[";
    std::int64_t previous = 0;
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
      if (i) s += ',';
      // Ticks 100, 250, 250 are written 100,150,0. Widening to 64 bits first keeps the subtraction
      // from overflowing.
      s += std::to_string(static_cast<std::int64_t>(r.entries[i].tick) - previous);
      previous = r.entries[i].tick;
    }
    // The total time played, which keeps the time that passed after the last entry.
    s += "],\"played\":" + std::to_string(r.ticks);
  }
  s += '}';
  return s;
}

// On refusal returns none with the reason in `error`; on success `error` is empty. A record that
// reads well may still be unplayable: whether the rules version and catalogue match and the moves
// fit is left to Replay.
std::optional<GameRecord> ReadRecord(std::string_view text, std::string& error) {
  error.clear();
  auto refuse = [&](std::string why) -> std::optional<GameRecord> {
    error = "not a game record: " + why;
    return std::nullopt;
  };
  if (text.size() > MAX_RECORD_TEXT) return refuse("longer than " + std::to_string(MAX_RECORD_TEXT) + " bytes");
  Reader in(text);
  GameRecord r;
  std::int64_t number = 0;
  std::string key, value;
  // The format first: nothing after it is read by the rules of another format.
  if (!in.Expect('{', "to open the record")) return refuse(in.Error());
  if (!in.String(key)) return refuse(in.Error());
  if (key != "format") return refuse("its first member is not \"format\"");
  if (!in.Expect(':', "after \"format\"") || !in.Integer(number)) return refuse(in.Error());
  if (number != RECORD_FORMAT) {
    error = "record format " + std::to_string(number) + " is not known (this game reads format " + std::to_string(RECORD_FORMAT) + ")";
    return std::nullopt;
  }
  r.formatVersion = RECORD_FORMAT;

  // Indexed by Member, so the size must grow with the enum.
  bool seen[8] = {};
  enum Member { Rules, Mode, Seed, Date, Catalogue, Entries, Ticks, Played };
  std::string entriesText, seedText, dateText, modeText, catalogueText;
  std::vector<std::int64_t> ticks;
  bool hasTicks = false;
  // A comma must be followed by another member, so a trailing comma is refused.
  while (in.Eat(',')) {
    if (!in.String(key) || !in.Expect(':', "after a member's name")) return refuse(in.Error());
    int m = -1;
    if (key == "rules") m = Rules;
    else if (key == "mode") m = Mode;
    else if (key == "seed") m = Seed;
    else if (key == "date") m = Date;
    else if (key == "catalogue") m = Catalogue;
    else if (key == "entries") m = Entries;
    else if (key == "ticks") m = Ticks;
    else if (key == "played") m = Played;
    else if (key == "format") return refuse("\"format\" twice");
    else return refuse("an unknown member \"" + key.substr(0, 32) + "\"");
    // A second value would silently replace the first, or for "ticks" be appended to it.
    if (seen[m]) return refuse("\"" + key + "\" twice");
    seen[m] = true;
    switch (m) {
      case Rules:
        if (!in.Integer(number)) return refuse(in.Error());
        // Any 32-bit version can be read; Replay is where it must equal the game's own.
        if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) return refuse("\"rules\" out of range");
        r.rulesVersion = static_cast<std::int32_t>(number);
        break;
      case Mode:
        if (!in.String(modeText)) return refuse(in.Error());
        break;
      case Seed:
        if (!in.String(seedText)) return refuse(in.Error());
        break;
      case Date:
        if (!in.String(dateText)) return refuse(in.Error());
        break;
      case Catalogue:
        if (!in.String(catalogueText)) return refuse(in.Error());
        break;
      case Entries:
        if (!in.String(entriesText)) return refuse(in.Error());
        break;
      case Ticks:
        hasTicks = true;
        if (!in.Expect('[', "to open \"ticks\"")) return refuse(in.Error());
        // An empty array is valid: a Time game may end without a move.
        if (!in.Eat(']')) {
          do {
            if (ticks.size() >= MAX_RECORD_ENTRIES) return refuse("more than " + std::to_string(MAX_RECORD_ENTRIES) + " ticks");
            if (!in.Integer(number)) return refuse(in.Error());
            ticks.push_back(number);
          } while (in.Eat(','));
          if (!in.Expect(']', "to close \"ticks\"")) return refuse(in.Error());
        }
        break;
      case Played:
        if (!in.Integer(number)) return refuse(in.Error());
        if (number < 0 || number > std::numeric_limits<std::int32_t>::max()) return refuse("\"played\" out of range");
        r.ticks = static_cast<std::int32_t>(number);
        break;
    }
  }
  if (!in.Expect('}', "to close the record")) return refuse(in.Error());
  if (!in.AtEnd()) return refuse("text after the record");

  // Needed in every mode. The other members depend on the mode, which is known only after the loop
  // because members come in any order.
  for (const auto& [m, name] : {std::pair{Rules, "rules"}, {Mode, "mode"}, {Catalogue, "catalogue"}, {Entries, "entries"}})
    if (!seen[m]) return refuse(std::string("no \"") + name + "\"");
  bool known = false;
  for (GameMod k : kModes)
    if (modeText == RecordModeName(k)) r.mode = k, known = true;
  if (!known) return refuse("an unknown mode \"" + modeText.substr(0, 32) + "\"");
  const bool daily = r.mode == GameMod::Daily, time = r.mode == GameMod::Time;
  if (daily) {
    if (seen[Seed]) return refuse("a daily record with a seed");
    if (!seen[Date]) return refuse("a daily record without its date");
    const auto day = DayFromText(dateText);
    if (!day) return refuse("\"" + dateText.substr(0, 32) + "\" is not a day of the daily game");
    r.day = *day;
  } else {
    if (seen[Date]) return refuse("a date outside the daily game");
    if (!seen[Seed]) return refuse("no \"seed\"");
    std::uint64_t seed = 0;
    if (!ParseUnsigned(seedText, 10, 20, seed)) return refuse("the seed is not a 64-bit whole number in decimal");
    r.seed = seed;
  }
  // One comparison covers both directions: Time needs both members, and the other modes may have
  // neither.
  if (time != seen[Ticks] || time != seen[Played]) return refuse(time ? "a Time record without its ticks" : "ticks outside Time mode");
  std::uint64_t hash = 0;
  // The length is tested apart because ParseUnsigned takes 16 as a maximum and would accept fewer
  // digits.
  if (catalogueText.size() != 16 || !ParseUnsigned(catalogueText, 16, 16, hash)) return refuse("the catalogue hash is not 16 hex digits");
  r.catalogueHash = hash;

  // The loop below reads characters in pairs, so an odd length would take it past the last one.
  if (entriesText.size() % 2) return refuse("\"entries\" has an odd length");
  if (entriesText.size() / 2 > MAX_RECORD_ENTRIES) return refuse("more than " + std::to_string(MAX_RECORD_ENTRIES) + " entries");
  // Each entry takes the difference at its own index, so the two lists must match one to one.
  if (hasTicks && ticks.size() != entriesText.size() / 2) return refuse("\"ticks\" and \"entries\" differ in length");
  r.entries.reserve(entriesText.size() / 2);
  // The running total turns differences back into ticks. A negative difference is not refused as
  // such here; Replay refuses a tick that lies behind the game's clock.
  std::int64_t tick = 0;
  for (std::size_t i = 0; i < entriesText.size(); i += 2) {
    const int hi = DigitValue(entriesText[i]), lo = DigitValue(entriesText[i + 1]);
    if (hi < 0 || lo < 0) return refuse("entry " + std::to_string(i / 2 + 1) + " is not two base-36 digits");
    // The reverse of WriteRecord: "8k" is 8 * 36 + 20 = 308, giving slot 308 / 256 = 1, column 19
    // % 16 = 3 and row 308 % 16 = 4. Codes 1280 to 1294 mean nothing and are refused.
    const int code = hi * 36 + lo;
    RecordEntry e;
    if (code == kReviveCode) e = RecordEntry::ReviveAt();
    else if (code < kMoveSlots * kMoveCells * kMoveCells)
      e = RecordEntry::MoveAt(static_cast<std::size_t>(code / (kMoveCells * kMoveCells)), Block(code / kMoveCells % kMoveCells, code % kMoveCells));
    else return refuse("entry " + std::to_string(i / 2 + 1) + " is neither a move nor a revive");
    if (hasTicks) {
      tick += ticks[i / 2];
      if (tick < std::numeric_limits<std::int32_t>::min() || tick > std::numeric_limits<std::int32_t>::max())
        return refuse("the tick of entry " + std::to_string(i / 2 + 1) + " is out of range");
      e.tick = static_cast<std::int32_t>(tick);
    }
    r.entries.push_back(e);
  }
  return r;
}

// The checks before the game starts matter because other rules or templates could play on to a
// different result without any error. In a refusal, `entry` is the index of the entry at fault, or
// -1 when the fault lies with the record as a whole.
ReplayResult Replay(const GameRecord& r, const PieceCatalogue& catalogue) {
  ReplayResult out;
  auto refuse = [&](std::string why, int entry = -1) {
    out.ok = false;
    out.error = std::move(why);
    out.entry = entry;
    return out;
  };
  if (r.formatVersion != RECORD_FORMAT) return refuse("record format " + std::to_string(r.formatVersion) + " is not known");
  if (r.rulesVersion != RULES_VERSION)
    return refuse("rules version " + std::to_string(r.rulesVersion) + " is not this game's (" + std::to_string(RULES_VERSION) + ")");
  if (!KnownMode(r.mode)) return refuse("an unknown mode");
  const std::uint64_t hash = CatalogueHash(catalogue);
  if (r.catalogueHash != hash) return refuse("the piece catalogue differs (the record's " + Hex16(r.catalogueHash) + ", this game's " + Hex16(hash) + ")");
  if (r.entries.size() > MAX_RECORD_ENTRIES) return refuse("more than " + std::to_string(MAX_RECORD_ENTRIES) + " entries");
  const bool daily = r.mode == GameMod::Daily;
  if (daily && (r.day < FIRST_RECORD_DAY || r.day > LastRecordDay())) return refuse("day " + std::to_string(r.day) + " is not a day of the daily game");

  try {
    GameState g = daily ? NewDailyGame(MakeDailyDeal(r.day, catalogue), catalogue) : NewSeededGame(r.mode, r.seed, catalogue);
    const bool clock = RuleOf(g.mode).countdown;
    // Copies the state reached so far into the result, so that a replay refused at an entry still
    // reports its score and end.
    auto sync = [&] {
      out.score = g.score;
      out.end = g.end;
    };
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
      const RecordEntry& e = r.entries[i];
      const int index = static_cast<int>(i);
      auto fail = [&](const std::string& why) {
        sync();
        return refuse(EntryName(r, i) + ": " + why, index);
      };
      if (clock) {
        if (e.tick < g.ticks) return fail("its tick " + std::to_string(e.tick) + " goes back (the game is at " + std::to_string(g.ticks) + ")");
        // The clock moves before the end of the game is looked at, because time can run out in the
        // gap between two entries.
        PassTime(g, e.tick - g.ticks);
      }
      if (e.kind == RecordEntry::Kind::Revive) {
        if (g.end == EndReason::None) return fail("no continue is offered: the game has not ended");
        // The clock stands still from the end to the revive.
        if (clock && e.tick != g.ticks) return fail("its tick " + std::to_string(e.tick) + " is past the end of play at " + std::to_string(g.ticks));
        if (!OfferContinue(g)) return fail("no continue is offered: no life is left");
        SeededRevive(g, catalogue);
        continue;
      }
      if (g.end == EndReason::TimeUp) return fail("a move after the clock ran out");
      if (g.end != EndReason::None) return fail("a move after the game ended");
      if (e.slot < 0 || static_cast<std::size_t>(e.slot) >= g.tray.size())
        return fail("slot " + std::to_string(e.slot) + " holds no piece");
      const MoveResult m = daily ? DailyMove(g, r.day, static_cast<std::size_t>(e.slot), e.anchor, catalogue)
                                 : SeededMove(g, static_cast<std::size_t>(e.slot), e.anchor, catalogue);
      // Stops at the first move that fails, as later entries were made on a board that included
      // it.
      if (!m.placed) return fail("the piece does not fit there");
      ++out.moves;
    }
    if (clock) {
      if (r.ticks < g.ticks) {
        sync();
        return refuse("the record ends at tick " + std::to_string(r.ticks) + ", before its last entry's " + std::to_string(g.ticks));
      }
      // Plays out the time after the last entry: with that entry at 250 and 400 played, 150 more
      // ticks pass. The clock may run out only here, which is why the result is copied afterwards.
      PassTime(g, r.ticks - g.ticks);
      // The game stopped before the stated total, so the record claims more play than there was.
      if (g.ticks != r.ticks) {
        sync();
        return refuse("the record ends at tick " + std::to_string(r.ticks) + ", past the end of play at " + std::to_string(g.ticks));
      }
    }
    sync();
    out.ok = true;
    return out;
  } catch (const std::exception& e) {
    // An exception can come from the setup or from a later move, so `moves` may already be above
    // zero while `entry` stays -1.
    return refuse(std::string("the piece catalogue cannot deal this game: ") + e.what());
  }
}

}  // namespace Tilora::Game::Rules
