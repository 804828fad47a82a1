// Typing into a field: what an entry takes (whole characters up to its length, no control
// characters), Backspace taking a whole character, the typing keys kept from shortcuts while an
// entry is open and only then, the editor opened over the field and closed with the entry, and
// the driver's `type` and `state`.
#include "engine/input/KeyInput.h"
#include "engine/input/TextInput.h"
#include "support/HeadlessApp.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

using namespace Tilora::Engine;

namespace {

class TextInputTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    Boot("TextTest", [](Scene&) {});
    Frames(1);
  }
  // The presses the next frame sees.
  static std::vector<std::string> PressesNextFrame() {
    KeyInput::BeginFrame();
    std::vector<std::string> keys;
    for (const auto& p : KeyInput::Presses()) keys.push_back(p.key);
    return keys;
  }
};

TEST_F(TextInputTest, AnEntryTakesWholeCharactersUpToItsLengthAndNoControlCharacters) {
  struct Case {
    const char* start;
    const char* typed;
    int maxChars;
    const char* text;
  };
  const Case cases[] = {
      {"", "Zoë", 16, "Zoë"},
      {"Zoë", "\xE2\x80\x94\xE2\x80\x94", 4, "Zoë\xE2\x80\x94"},  // one em dash of two: four characters
      {"", "a\tb\nc\x7F" "d\xC2\x85" "e", 16, "abcde"},          // tab, newline, DEL, a C1 control
      {"ABCDEFGHIJKLMNOPQRS", "", 16, "ABCDEFGHIJKLMNOP"},        // a start longer than the field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TextInput::Begin(c.start, {}, c.maxChars);
    TextInput::Type(c.typed);
    EXPECT_EQ(TextInput::Text(), c.text);
    TextInput::End();
  }
  // The page's field replaces the whole text, cut the same way.
  TextInput::Begin("", {}, 3);
  TextInput::SetText("Zoë!");
  EXPECT_EQ(TextInput::Text(), "Zoë");
  TextInput::Backspace();
  EXPECT_EQ(TextInput::Text(), "Zo") << "a two-byte character goes whole";
  TextInput::End();
  TextInput::Type("x");
  EXPECT_EQ(TextInput::Text(), "Zo") << "nothing is typed with no entry open";
}

TEST_F(TextInputTest, TypingKeysAreTheEntrysWhileItIsOpenAndShortcutsOtherwise) {
  KeyInput::KeyDown("M");
  KeyInput::KeyDown("Space");
  EXPECT_EQ(PressesNextFrame(), (std::vector<std::string>{"M", "Space"}));

  TextInput::Begin("ab", {}, 16);
  for (const char* k : {"M", "Space", "1", "Keypad 5", "Backspace", "Return", "Escape", "Tab", "Left"}) KeyInput::KeyDown(k);
  KeyInput::KeyDown("M", KeyInput::kCtrl);
  EXPECT_EQ(PressesNextFrame(), (std::vector<std::string>{"Return", "Escape", "Tab", "Left", "M"}))
      << "letters, digits, space and the keypad type; Return, Escape, moves and shortcuts with Ctrl do not";
  EXPECT_EQ(TextInput::Text(), "a") << "Backspace took the last character";

  // SDL's text event is what a keyboard types.
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, "ö", sizeof e.text.text);
  EXPECT_TRUE(KeyInput::HandleEvent(e));
  EXPECT_EQ(TextInput::Text(), "aö");
  TextInput::End();
}

TEST_F(TextInputTest, TheEditorOpensOverTheFieldFollowsItAndClosesWithTheEntry) {
  struct Seen {
    int shown = 0, hidden = 0;
    std::string text;
    TextInput::Box box;
  };
  auto seen = std::make_shared<Seen>();
  TextInput::SetEditor({[seen](const std::string& text, TextInput::Box box, int) {
                          ++seen->shown;
                          seen->text = text;
                          seen->box = box;
                        },
                        [seen] { ++seen->hidden; }, true});
  EXPECT_FALSE(TextInput::EditorDrawsText()) << "no entry open";
  TextInput::Begin("Ana", {10, 20, 300, 60}, 16);
  EXPECT_TRUE(TextInput::EditorDrawsText());
  EXPECT_EQ(seen->shown, 1);
  EXPECT_EQ(seen->text, "Ana");
  TextInput::Place({10, 20, 300, 60});
  EXPECT_EQ(seen->shown, 1) << "a field that did not move asks nothing of the editor";
  TextInput::Place({10, 40, 300, 60});
  EXPECT_EQ(seen->shown, 2);
  EXPECT_EQ(seen->box, (TextInput::Box{10, 40, 300, 60}));
  TextInput::Type("s");
  TextInput::Begin("other", {10, 40, 300, 60}, 16);
  EXPECT_EQ(TextInput::Text(), "Anas") << "beginning an open entry again keeps what was typed";
  TextInput::End();
  TextInput::End();
  EXPECT_EQ(seen->hidden, 1);
}

TEST_F(TextInputTest, TheDriverTypesIntoTheOpenEntryAndStateShowsIt) {
  EXPECT_EQ(Driver("type Zoë", true), "error: no text field is being edited");
  EXPECT_TRUE(nlohmann::json::parse(Driver("state"))["typing"].is_null());
  TextInput::Begin("", {}, 16);
  Driver("type Zoë Li");
  Driver("key Backspace");
  EXPECT_EQ(nlohmann::json::parse(Driver("state"))["typing"], "Zoë L");
  TextInput::End();
}

}  // namespace
