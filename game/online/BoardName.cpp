/*
 * Checks and cleans names a player types, and makes arbitrary text fit to print. Both public
 * methods decode UTF-8 to code points, judge each one by fixed ranges and encode the survivors
 * again. Normalise is strict: the first thing it cannot accept ends it with a sentence in `why`,
 * and the block list is consulted last, on the normalised name. Printable is lenient: it drops
 * what it cannot show and never fails.
 */
#include "game/online/BoardName.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace Tilora::Game::Online {

namespace {

// Code points of valid UTF-8 (no overlong forms, no surrogates), or none.
std::optional<std::vector<char32_t>> Decode(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The count of continuation bytes that must follow the lead byte, or -1 for a byte that cannot
    // start a character. 0xE2 gives 2, since 0xE2 >> 4 is 0xE.
    const int n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // 0xC0 and 0xC1 could only start overlong forms. The last test keeps the reads below inside
    // `s`: i + n must be a valid index when continuation bytes are due, and a single byte always
    // passes.
    if (n < 0 || (n == 1 && c < 0xC2) || i + static_cast<std::size_t>(n) >= s.size() + (n == 0 ? 1 : 0)) return std::nullopt;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for n of 1, 2 or 3. E2 82 AC goes
    // 0x2, 0x82, 0x20AC.
    char32_t cp = n == 0 ? c : (c & (0x3F >> n));
    for (int k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((d >> 6) != 0x2) return std::nullopt;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return std::nullopt;
    out.push_back(cp);
    i += static_cast<std::size_t>(n) + 1;
  }
  return out;
}

// Makes no check of its own, so `cp` must be a valid code point, as those from Decode are. U+00E9
// becomes C3 A9.
void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Controls, format characters (soft hyphen, zero widths, joiners, direction marks, embeddings,
// overrides and isolates, the byte-order mark), separators of lines and paragraphs, private use
// and non-characters.
bool Hidden(char32_t c) {
  // The mask test catches the last two code points of every plane, such as U+1FFFE and U+1FFFF.
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF) ||
         (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000 || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE ||
         (c >= 0xE0000 && c <= 0xE007F);
}

bool Blank(char32_t c) {
  return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool CombiningMark(char32_t c) {
  return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Outside ASCII the board's tables decide; here only the blocks that hold no letters or digits
// are turned away: Latin-1's signs, general punctuation, symbols, arrows, shapes, dingbats,
// emoji and the CJK marks.
bool SymbolBlock(char32_t c) {
  return (c >= 0xA1 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) ||
         (c >= 0x20A0 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x214F && c != 0x2126) || (c >= 0x2190 && c <= 0x2BFF) ||
         (c >= 0x3001 && c <= 0x3004) || (c >= 0x3008 && c <= 0x3020) || (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0xFE10 && c <= 0xFE6F);
}

bool AsciiLetterOrDigit(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool Mark(char32_t c) { return c < 0x80 && BoardName::MARKS.find(static_cast<char>(c)) != std::string_view::npos; }

// Folds ASCII only; bytes of longer UTF-8 characters are 0x80 and up and pass through unchanged.
std::string Lower(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

// Compares whole words, not parts of words, so a blocked word inside a longer one does not match.
// The name's letters run together count as one more word: "Ab cd" is tried as "ab", "cd" and
// "abcd".
bool Refused(const std::string& name) {
  const std::string folded = Lower(name);
  std::vector<std::string> words;
  std::string together, word;
  // The added space closes the last word, which would otherwise stay in `word`.
  for (char ch : folded + " ") {
    if (ch != ' ' && BoardName::MARKS.find(ch) == std::string_view::npos) {
      word += ch;
      together += ch;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  words.push_back(together);
  const std::string_view list = BlockedWords();
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find('\n', at);
    if (end == std::string_view::npos) end = list.size();
    std::string_view line = list.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    // Skipping empty lines matters beyond tidiness: a name of marks alone leaves `together` empty,
    // and an empty entry would match it.
    if (line.empty() || line.front() == '#') continue;
    const std::string blocked = Lower(std::string(line));
    if (std::find(words.begin(), words.end(), blocked) != words.end()) return true;
  }
  return false;
}

}  // namespace

// `name` is written only on success and `why` only on failure.
bool BoardName::Normalise(std::string_view raw, std::string& name, std::string& why) {
  const std::string rule = "A name is 1 to 16 letters, digits, spaces or the marks " + std::string(MARKS) + ".";
  // Bounds the work before decoding. It also limits combining marks, which the length below does
  // not count.
  if (raw.size() > 256) return why = rule, false;
  const auto points = Decode(raw);
  if (!points) return why = "The name is not valid UTF-8 text.", false;
  for (char32_t c : *points)
    if (Hidden(c)) return why = "The name holds a control or direction character.", false;
  std::string out;
  bool blank = false, afterLetter = false;
  int length = 0;
  for (char32_t c : *points) {
    // Done before the other tests, so a full-width character meets the ASCII rules: U+FF21 becomes
    // 'A', and a full-width sign passes only if its ASCII form is in MARKS.
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;  // full-width forms are their ASCII letters
    if (Blank(c)) {
      // A blank is only noted here and written when a visible character follows, so leading and
      // trailing blanks vanish and a run becomes one space: "  a   b " gives "a b", length 3.
      blank = true;
      afterLetter = false;
      continue;
    }
    const bool combining = CombiningMark(c);
    const bool letter = c < 0x80 ? AsciiLetterOrDigit(c) : !combining && !SymbolBlock(c);
    // A combining mark needs a letter or digit before it, directly or through other combining
    // marks; at the start, after a blank or after one of MARKS it is refused.
    if (!(letter || Mark(c) || (combining && afterLetter))) return why = rule, false;
    if (blank && length > 0) {
      out += ' ';
      ++length;
    }
    blank = false;
    afterLetter = letter || (combining && afterLetter);
    Encode(c, out);
    if (!combining) ++length;
  }
  if (length < 1 || length > MAX_LENGTH) return why = rule, false;
  if (Refused(out)) return why = "That name is not allowed on the board; please pick another.", false;
  name = std::move(out);
  return true;
}

// `maxChars` counts code points written, not bytes, and combining marks count too.
std::string BoardName::Printable(std::string_view text, std::size_t maxChars) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size() && chars < maxChars;) {
    // Character by character, so one bad byte costs only itself.
    std::size_t n = 1;
    // The length is only a guess from the lead byte; Decode then judges the slice, and a slice
    // running past the end counts as bad.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    const auto one = i + n <= text.size() ? Decode(text.substr(i, n)) : std::nullopt;
    if (!one || one->size() != 1) {
      ++i;
      continue;
    }
    i += n;
    const char32_t cp = (*one)[0];
    if (Hidden(cp)) {
      // Line breaks and tabs become a space so the words around them stay apart; other hidden
      // characters go without using up `maxChars`.
      if (cp == '\n' || cp == '\t') {
        out += ' ';
        ++chars;
      }
      continue;
    }
    Encode(cp, out);
    ++chars;
  }
  return out;
}

}  // namespace Tilora::Game::Online
