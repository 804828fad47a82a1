/*
 * Turns what a player typed into the name the board shows, or into a sentence saying why not. The
 * text is checked as UTF-8 and for forbidden character types, brought to NFKC, then rebuilt
 * character by character with its blanks tidied and its length counted. The refused words are
 * compared last, case-folded on both sides, with the finished name.
 */
#include "server/PlayerName.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace Tilora::Server {
namespace {

std::string Fold(const icu::UnicodeString& s) {
  icu::UnicodeString folded(s);
  folded.foldCase();
  std::string out;
  folded.toUTF8String(out);
  return out;
}

bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // n is the number of bytes that follow the lead byte, or -1 for a byte that cannot lead.
    int n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (n < 0 || (n == 1 && c < 0xC2) || i + static_cast<std::size_t>(n) >= s.size() + (n == 0)) return false;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for n of 1, 2 or 3. C3 A9 gives
    // 3, then 3 * 64 + 0x29 = 0xE9.
    std::uint32_t cp = n == 0 ? c : c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((d >> 6) != 0x2) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Refuses a code point written longer than needed, one past U+10FFFF, and the surrogates.
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(n) + 1;
  }
  return true;
}

}  // namespace

PlayerName::PlayerName(std::string_view words) {
  std::size_t at = 0;
  while (at < words.size()) {
    std::size_t end = words.find('\n', at);
    if (end == std::string_view::npos) end = words.size();
    std::string_view line = words.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    // Folded just as Normalise folds a name, so a plain comparison of strings is enough there.
    blocked_.push_back(Fold(icu::UnicodeString::fromUTF8(icu::StringPiece(line.data(), static_cast<int32_t>(line.size())))));
  }
}

bool PlayerName::Normalise(std::string_view raw, std::string& name, std::string& error) const {
  const std::string rule = "A name is 1 to 16 letters, digits, spaces or the marks " + std::string(MARKS) + ".";
  // Far past any name: refused before any work on it.
  if (raw.size() > 256) return error = rule, false;
  // The comma form sets `error` and returns false; `name` is left alone on every refusal.
  if (!ValidUtf8(raw)) return error = "The name is not valid UTF-8 text.", false;
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(raw.data(), static_cast<int32_t>(raw.size())));
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    const int8_t type = u_charType(c);
    if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
        type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR || type == U_SURROGATE)
      return error = "The name holds a control or direction character.", false;
    // A character beyond U+FFFF takes two UTF-16 units, so the step is 1 or 2.
    i += U16_LENGTH(c);
  }
  UErrorCode status = U_ZERO_ERROR;
  // The instance is shared and belongs to ICU, so it is not deleted here.
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) return error = "Names cannot be checked right now.", false;
  const icu::UnicodeString normal = nfkc->normalize(text, status);
  if (U_FAILURE(status)) return error = "The name is not valid text.", false;

  // Blanks trimmed and runs of them made one space; every other character checked.
  icu::UnicodeString out;
  // A blank is only remembered and written before the next character, so leading and trailing ones
  // vanish: "  Al   B " becomes "Al B". A combining mark is accepted only after a letter or after
  // another mark on that letter.
  bool blank = false, afterLetter = false;
  int32_t length = 0;
  for (int32_t i = 0; i < normal.length();) {
    const UChar32 c = normal.char32At(i);
    i += U16_LENGTH(c);
    if (u_isUWhiteSpace(c)) {
      blank = true;
      afterLetter = false;
      continue;
    }
    const bool letter = u_isalpha(c), digit = u_isdigit(c);
    const bool mark = (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
    const bool punct = c < 0x80 && MARKS.find(static_cast<char>(c)) != std::string_view::npos;
    if (!(letter || digit || punct || (mark && afterLetter))) return error = rule, false;
    if (blank && length > 0) {
      out.append(UChar32(' '));
      ++length;
    }
    blank = false;
    afterLetter = letter || (mark && afterLetter);
    out.append(c);
    ++length;
  }
  // Counted in code points after NFKC, which can lengthen a text: the single ligature "ﬁ" becomes
  // two letters.
  if (length < 1 || length > MAX_LENGTH) return error = rule, false;

  // The list's words, whole, in the name's words and in the name run together.
  const std::string folded = Fold(out);
  std::vector<std::string> words;
  std::string together, word;
  // The added space closes the last word. Walking by bytes works because the separators are ASCII,
  // which never occurs inside a longer UTF-8 sequence.
  for (char ch : folded + " ") {
    const bool separator = ch == ' ' || MARKS.find(ch) != std::string_view::npos;
    if (!separator) {
      word += ch;
      together += ch;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  // For "A.b c" the list holds "a", "b", "c" and "abc", so a refused word split by marks or spaces
  // is still found.
  words.push_back(together);
  for (const std::string& w : words)
    if (std::find(blocked_.begin(), blocked_.end(), w) != blocked_.end())
      return error = "That name is not allowed on the board; please pick another.", false;
  // ICU appends to the string, so `name` must be empty on entry, as it is in BoardService::Submit.
  out.toUTF8String(name);
  return true;
}

}  // namespace Tilora::Server
