// A UI font that is missing or broken leaves the text drawn in DejaVu Sans Bold, said once.
#include "engine/ui/Font.h"
#include "support/HeadlessApp.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

using Tilora::Engine::Font;

namespace {

// Points one UI font name at a file of plain text, then at a path where nothing exists, and checks
// the face handed out and the message on stderr. Messages are counted by their newlines.
int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(FontTest, ABrokenOrMissingUiFontFallsBackToDejaVu) {
  Tilora::Testing::TempDir dir;
  const auto broken = dir.path / "Comfortaa-Bold.ttf";
  std::ofstream(broken, std::ios::binary) << "not a font at all";
  for (const auto& file : {broken, dir.path / "missing.ttf"}) {
    SCOPED_TRACE(file);
    Font::SetFile("Comfortaa", file.string());
    testing::internal::CaptureStderr();
    // 40 comes twice, so a repeated size is asked for as well as new ones; four requests must
    // still give one message.
    for (int px : {12, 40, 40, 96}) {
      TTF_Font* f = Font::Get("Comfortaa", px);
      ASSERT_NE(f, nullptr) << px;
      EXPECT_STREQ(TTF_FontFaceFamilyName(f), "DejaVu Sans");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1) << err;
    // Searching backwards from position 0 can match only at the very start, so 0 means the message
    // begins so.
    EXPECT_EQ(err.rfind("font \"Comfortaa\" cannot be used (", 0), 0u) << err;
    EXPECT_NE(err.find(file.string()), std::string::npos) << "names the file: " << err;
    EXPECT_NE(err.find("text is drawn in DejaVu Sans Bold instead"), std::string::npos) << err;
  }
  Font::SetFile("Comfortaa", "");
  TTF_Font* f = Font::Get("Comfortaa", 40);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(TTF_FontFaceFamilyName(f), "Comfortaa") << "the UI font, where it is sound";
  Font::CloseAll();
}

}  // namespace
