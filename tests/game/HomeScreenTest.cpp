// The home screen through the real app, headless: the stored switches applied at start, the
// settings and rating popups, the mode buttons, sharing, the store and privacy pages, quitting,
// and the settings the screen cannot start without.
#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Settings.h"
#include "engine/audio/AudioPlayback.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/audio/AudioManager.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "game/home/HomeManager.h"
#include "game/home/PopupManager.h"
#include "game/home/PopupRating.h"
#include "game/play/PlayManager.h"
#include "engine/ui/Text.h"
#include "game/common/TransformUtils.h"
#include "game/utils/ApplicationUtils.h"
#include "support/HeadlessApp.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Tilora::Engine::Application;
using Tilora::Engine::AudioPlayback;
using Tilora::Engine::Node;
using Tilora::Engine::Prefs;
using Tilora::Game::Common::GameManager;
using Tilora::Game::Common::GameMod;
using Tilora::Game::Home::HomeManager;
using Tilora::Game::Home::PopupRating;
using nlohmann::json;

// Spelled out by hand so the share test can check the address built from the storeHost and
// packageName settings against a fixed value. If either setting changes in the assets, this
// literal has to change with it.
const char* kStoreUrl = "https://play.google.com/store/apps/details?id=com.korvel.ludora";

// Runs just before a scene unloads (one listener for the whole run; each test sets its probe).
std::function<void()>& UnloadProbe() {
  // A function-local static gives the listener and the tests one shared slot that lives until the
  // program ends. While it is empty it tests false, and the listener then skips the call, since
  // calling an empty std::function throws.
  static std::function<void()> probe;
  return probe;
}

class HomeScreenTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    GameManager::DestroyInstance();
    Tilora::Game::Common::GameSetup::Register();
    // The listener captures nothing and looks the probe up at the moment of the unload, so it
    // holds no pointer to a fixture that may be gone by then.
    Tilora::Engine::SceneManager::AddUnloadListener("HomeScreenTest", [] {
      if (UnloadProbe()) UnloadProbe()();
    });
  }
  void TearDown() override {
    // Cleared before the base tears the app down, because a probe may hold references to locals of
    // a test body that has already returned; an unload during the tear-down must not reach them.
    UnloadProbe() = nullptr;
    HeadlessApp::TearDown();
    GameManager::DestroyInstance();
  }

  // Boots into the home screen with `prefs` as the stored preferences, and lets it start.
  void Start(const json& prefs = json::object()) {
    // The preferences have to be on disk before Boot, which is where the app picks them up. The
    // stream is a temporary, so it is closed and flushed at the end of its own statement. With no
    // argument the file holds an empty object, "{}".
    std::filesystem::create_directories(dataDir);
    std::ofstream(dataDir / "prefs.json") << prefs.dump();
    Boot("HomeScene");
    Frames(1);
    // A failed ASSERT leaves only this helper, not the test that called it, so the test body would
    // still run on after the failure is recorded.
    ASSERT_NE(HomeManager::Instance(), nullptr);
  }

  // A fresh snapshot on every call. A json kept from an earlier call does not follow later clicks,
  // which is why tests that keep one assign it again after acting.
  json State() { return json::parse(Driver("state")); }
  // The node called `name`, an active one first.
  Node* Named(const std::string& name) {
    // Names are not unique: btnRate is both a panel button and a button of the rating popup. An
    // active match wins; failing that the first one in tree order is returned, so a hidden icon
    // can still be asked for its own state. With no match the result is null, and callers use it
    // unchecked.
    std::vector<Node*> out;
    Collect(scene().root(), name, out);
    for (Node* n : out)
      if (n->activeInHierarchy()) return n;
    return out.empty() ? nullptr : out.front();
  }
  // Depth first, a parent before its children, and hidden nodes are collected too. Matches are
  // added to `out`, which is not cleared here.
  static void Collect(Node* n, const std::string& name, std::vector<Node*>& out) {
    if (n->name() == name) out.push_back(n);
    for (auto& c : n->children()) Collect(c.get(), name, out);
  }
  // A node without an Image counts as not grey, the same answer as for a coloured one.
  static bool Gray(Node* n) {
    auto* image = n->GetComponent<Tilora::Engine::Image>();
    return image && image->grayscale();
  }
  PopupRating* Rating() {
    // The cast is unchecked: it relies on the RATING key holding a PopupRating, and on a live home
    // screen, so it is called only after Start.
    return static_cast<PopupRating*>(HomeManager::Instance()->popupManager->Get(PopupKey::RATING));
  }
  // The stars lit, as a pattern such as "11100".
  std::string Lit() {
    // An unlit star is a grey image, so the pattern is read from what is drawn and not from
    // starCount. Child order is star order: three lit stars give "11100".
    std::string s;
    Node* list = Rating()->listStar;
    for (std::size_t i = 0; i < list->childCount(); ++i) s += Gray(list->GetChild(i)) ? '0' : '1';
    return s;
  }
  // Audio ids only grow: a mark, then the clicks started after it.
  int Mark() {
    // With nothing playing the mark is -1, below any id that starts from zero, so a first sound
    // still counts as later than the mark.
    int id = -1;
    for (const auto* audio : AudioPlayback::Instance().Playing()) id = std::max(id, audio->AudioID());
    return id;
  }
  // Looks only at audio that is still playing, so it has to be asked soon after the press; a click
  // that has already ended is no longer counted.
  int ClicksSince(int mark) {
    int n = 0;
    for (const auto* audio : AudioPlayback::Instance().Playing())
      if (audio->Clip() == GameManager::InstanceAudio()->clipClicked && audio->AudioID() > mark) ++n;
    return n;
  }
  // The live, not fading-out audio of `clip`.
  const Tilora::Engine::Audio* Live(const std::shared_ptr<Tilora::Engine::AudioClip>& clip) {
    // Audio that is fading out is passed over, so null can mean "stopping" as well as "not
    // started". If several copies match, the last one in the list is returned.
    const Tilora::Engine::Audio* found = nullptr;
    for (const auto* audio : AudioPlayback::Instance().Playing())
      if (audio->Clip() == clip && !audio->IsStopping()) found = audio;
    return found;
  }
  static bool Contains(const json& list, const std::string& item) {
    for (const auto& v : list)
      if (v == item) return true;
    return false;
  }
};

TEST_F(HomeScreenTest, StartBuildsTheScreenAtSixtyFramesWithHomeMusicAtHalfVolume) {
  Start();
  EXPECT_EQ(Application::targetFrameRate(), 60);
  const auto* home = Live(GameManager::InstanceAudio()->musicHomeScreen);
  ASSERT_NE(home, nullptr);
  EXPECT_FLOAT_EQ(home->Volume(), 0.5f);
  EXPECT_EQ(Live(GameManager::InstanceAudio()->musicGamePlay), nullptr);
  json s = State();
  EXPECT_EQ(s["popup"], nullptr);
  EXPECT_EQ(s["share"], nullptr);
  EXPECT_EQ(s["toast"], nullptr);
  for (const char* name : {"btnClassic", "btnTime", "btnBomb", "btnSetting", "btnShare", "btnRate"})
    EXPECT_TRUE(json::parse(Driver(std::string("find ") + name))["active"].get<bool>()) << name;
}

TEST_F(HomeScreenTest, BestScoresShowUnderTheirModes) {
  // The stored keys are the mode's number followed by "best_score": 0 for Classic, 1 for Time, 2
  // for Bomb. The three values cover the thousands separator, a plain number, and a negative one,
  // which is shown as 0.
  Start({{"0best_score", 12840}, {"1best_score", 7}, {"2best_score", -5}});
  EXPECT_EQ(Tilora::Game::Utils::TransformUtils::GetTextRecursive(Named("btnClassic"), "txtBest")->text(), "Best 12,840");
  EXPECT_EQ(Tilora::Game::Utils::TransformUtils::GetTextRecursive(Named("btnTime"), "txtBest")->text(), "Best 7");
  EXPECT_EQ(Tilora::Game::Utils::TransformUtils::GetTextRecursive(Named("btnBomb"), "txtBest")->text(), "Best 0");
}

TEST_F(HomeScreenTest, MusicStoredOffStartsSilentAndSwitchingItOnIsHeardAtOnce) {
  Start({{"is_music_on", 0}});
  json s = State();
  EXPECT_EQ(s["audio"]["musicDb"], -80);
  EXPECT_EQ(s["audio"]["soundDb"], 0);
  EXPECT_NE(Live(GameManager::InstanceAudio()->musicHomeScreen), nullptr) << "the home music is started, only silenced";
  // The state's playing list leaves out music that the mixer silences, whereas Live still finds
  // it. The two checks together tell "silenced" from "not started", and explain how one press
  // below makes it heard at once.
  EXPECT_FALSE(Contains(s["audio"]["playing"], "Music/Home Screen Music"));

  Driver("click btnSetting");
  EXPECT_EQ(State()["popup"], "Home/PopupSetting");
  EXPECT_FALSE(Named("icMusicOn")->activeSelf());
  EXPECT_TRUE(Named("icMusicOff")->activeSelf());
  EXPECT_TRUE(Gray(Named("btnMusic")));
  EXPECT_FALSE(Gray(Named("btnSound")));

  Driver("click btnMusic");
  s = State();
  EXPECT_EQ(s["audio"]["musicDb"], 0);
  EXPECT_TRUE(Contains(s["audio"]["playing"], "Music/Home Screen Music"));
  EXPECT_TRUE(Named("icMusicOn")->activeSelf());
  EXPECT_FALSE(Named("icMusicOff")->activeSelf());
  EXPECT_FALSE(Gray(Named("btnMusic")));
  // The default of -1 is neither of the two stored values, so a missing key cannot pass for a
  // saved switch.
  EXPECT_EQ(Prefs::GetInt("is_music_on", -1), 1);
}

TEST_F(HomeScreenTest, SoundStoredOffStartsSilencedAndItsSwitchFlipsLookAndMixer) {
  Start({{"is_sound_on", 0}});
  EXPECT_EQ(State()["audio"]["soundDb"], -80);
  EXPECT_EQ(State()["audio"]["musicDb"], 0);
  Driver("click btnSetting");
  EXPECT_TRUE(Gray(Named("btnSound")));
  EXPECT_TRUE(Named("icSoundOff")->activeSelf());
  EXPECT_FALSE(Named("icSoundOn")->activeSelf());
  Driver("click btnSound");
  EXPECT_EQ(State()["audio"]["soundDb"], 0);
  EXPECT_FALSE(Gray(Named("btnSound")));
  EXPECT_TRUE(Named("icSoundOn")->activeSelf());
  EXPECT_EQ(Prefs::GetInt("is_sound_on", -1), 1);
  // A second press goes back the other way, so mixer, look and stored value are checked in both
  // directions from one start.
  Driver("click btnSound");
  EXPECT_EQ(State()["audio"]["soundDb"], -80);
  EXPECT_TRUE(Gray(Named("btnSound")));
  EXPECT_EQ(Prefs::GetInt("is_sound_on", -1), 0);
}

TEST_F(HomeScreenTest, ShowHidesTheOtherPopupAndCloseHidesItsOwn) {
  Start();
  auto* popups = HomeManager::Instance()->popupManager.get();
  auto visible = [&] {
    int n = 0;
    // Counts the popups themselves instead of trusting the single name in the state, so two popups
    // shown at once would be noticed.
    for (auto& [key, popup] : popups->dictPopup) n += popup->IsVisible() ? 1 : 0;
    return n;
  };
  Driver("click btnRate");
  EXPECT_EQ(State()["popup"], "Home/PopupRating");
  // Show is called directly because the open popup covers the panel, so a click on btnSetting
  // could not get there.
  popups->Show(PopupKey::SETTING);
  EXPECT_EQ(State()["popup"], "Home/PopupSetting");
  EXPECT_EQ(visible(), 1);
  popups->Show(PopupKey::RATING);
  EXPECT_EQ(State()["popup"], "Home/PopupRating");
  EXPECT_EQ(visible(), 1);
  popups->Close(PopupKey::SETTING);  // not the one shown: nothing changes
  EXPECT_EQ(State()["popup"], "Home/PopupRating");
  popups->Close(PopupKey::RATING);
  EXPECT_EQ(State()["popup"], nullptr);
  // The backdrop of a popup keeps the panel's buttons out of reach.
  Driver("click btnSetting");
  // Here the click is expected to fail, and its reply is searched for the error text.
  EXPECT_NE(Driver("click btnShare", true).find("error: "), std::string::npos);
  Driver("click btnClose");
  EXPECT_EQ(State()["popup"], nullptr);
}

// The first key shows the ring where it starts, on the first mode (whichever key it is); the next
// one moves it. A popup's ring starts on its own buttons.
TEST_F(HomeScreenTest, TheFirstKeyShowsTheRingOnTheFirstModeAndTheNextMovesIt) {
  for (const char* first : {"Down", "Up", "Right"}) {
    SCOPED_TRACE(first);
    Start();
    EXPECT_TRUE(State()["focus"].is_null());
    Driver(std::string("key ") + first);
    EXPECT_EQ(State()["focus"], "btnClassic") << "shown where it starts, not moved";
    Driver("key Down");
    EXPECT_EQ(State()["focus"], "btnTime");
    Driver("tap 5 640");
    EXPECT_TRUE(State()["focus"].is_null()) << "a touch hides it";
    // Each round needs an app with no ring yet, so the fixture is taken down and set up by hand.
    // The closing SetUp also leaves a live fixture for the next Start and for the TearDown that
    // the test framework runs at the end.
    TearDown();
    SetUp();
  }
  Start();
  Driver("click btnSetting");
  Driver("wait 0.5");
  Driver("key Down");
  const json focus = State()["focus"];
  ASSERT_TRUE(focus.is_string());
  EXPECT_NE(focus, "btnClassic") << "the popup covers the panel";
}

// A popup closes the way it opens, animated; from the press on it counts as closed and takes
// no touch, so the panel under it answers at once.
TEST_F(HomeScreenTest, ClosingPopupAnimatesOutTakingNoTouches) {
  Start();
  Driver("click btnSetting");
  // Lets the opening animation finish, so that a scale below 1 after the press on close can only
  // come from the closing one.
  Frames(20);
  Node* root = HomeManager::Instance()->popupManager->Get(PopupKey::SETTING)->Root();
  Node* card = root->FindChild("card");
  Driver("click btnClose");
  EXPECT_EQ(State()["popup"], nullptr);
  EXPECT_TRUE(root->activeSelf()) << "still animating out";
  EXPECT_LT(card->localScale().x, 1.f);
  Frames(12);
  EXPECT_FALSE(root->activeSelf());
  // Opened again, it shows whole and takes touches.
  Driver("click btnSetting");
  Frames(20);
  EXPECT_FLOAT_EQ(card->localScale().x, 1.f);
  Driver("click btnMusic");
  // Nothing was stored at the start and music is on by default, so one press that gets through
  // stores 0. This proves the reopened popup takes touches, not just that it looks whole.
  EXPECT_EQ(Prefs::GetInt("is_music_on", -1), 0);
}

// One rule for every popup: while it fades out, a tap on it does nothing, neither on its own
// buttons (a day of the calendar) nor on the home screen under it; the driver's click waits.
TEST_F(HomeScreenTest, AClosingPopupKeepsTheTapsOnItUntilItHasGone) {
  Start();
  // Fixes the month the calendar shows, so that btnDay5 and its place on the screen do not depend
  // on the day the test runs.
  Driver("date 2026-12-20");
  // Turns a button's present position into a raw tap. A click by name would wait for the closing
  // popup to go, which would hide exactly what is tested here; a tap lands at once on whatever is
  // there.
  const auto tapAt = [&](const std::string& name) {
    const json n = json::parse(Driver("find " + name));
    return "tap " + std::to_string(n["x"].get<double>()) + " " + std::to_string(n["y"].get<double>());
  };
  // Positions are read while the panel is in plain view and reused later, so the taps hit the same
  // points when a popup lies over them.
  const std::string onShare = tapAt("btnShare"), onClassic = tapAt("btnClassic");
  for (auto [open, path] : std::vector<std::pair<std::string, std::string>>{{"btnSetting", "Home/PopupSetting"},
                                                                           {"btnRate", "Home/PopupRating"},
                                                                           {"btnStats", "Home/PopupStats"},
                                                                           {"btnDaily", "Home/PopupCalendar"}}) {
    SCOPED_TRACE(path);
    Driver("click " + open);
    Frames(30);
    ASSERT_EQ(State()["popup"], path);
    // A day of the calendar that lies over the Classic button, as it looks while it closes.
    const std::string onDay = path == "Home/PopupCalendar" ? tapAt("btnDay5") : onClassic;
    // No frames are asked for between the close and the two taps, so both fall within the fade. If
    // they got through, the first would fill in "share" and the second would leave HomeScene or
    // act on a calendar day.
    Driver("click btnClose");
    Driver(onShare);
    Driver(onDay);
    const json s = State();
    EXPECT_EQ(s["share"], nullptr);
    EXPECT_EQ(s["scene"], "HomeScene");
    EXPECT_EQ(s["popup"], nullptr);
    // Gives the popup time to finish closing before the next round opens another one.
    Frames(15);
  }
  Driver(onShare);
  EXPECT_NE(State()["share"], nullptr) << "once it has gone, a tap reaches the screen";
  Driver("click btnSetting");
  Frames(30);
  Driver("click btnClose");
  Driver("click btnRate");  // at once: the click lets the closing popup go first
  EXPECT_EQ(State()["popup"], "Home/PopupRating");
}

// The stars pop as they light, the hint answers the choice, and Rate looks idle (grey) while
// no star is chosen, live once one is; closing puts all three back.
TEST_F(HomeScreenTest, ChoosingStarsPopsThemAndAnswersInTheHintAndRate) {
  Start();
  Driver("click btnRate");
  auto* hint = Tilora::Game::Utils::TransformUtils::GetTextRecursive(Rating()->Root(), "txtHint");
  const std::string idle = hint->text();
  EXPECT_TRUE(Gray(Rating()->btnRate->node()));
  // Starts with the idle hint, so the first answer must differ from it as well. After five rounds
  // the list holds six different texts.
  std::vector<std::string> said{idle};
  for (int stars = 1; stars <= 5; ++stars) {
    Driver("click btnStar" + std::to_string(stars));
    EXPECT_FALSE(Gray(Rating()->btnRate->node()));
    EXPECT_EQ(std::find(said.begin(), said.end(), hint->text()), said.end()) << stars << " stars: a hint of its own";
    said.push_back(hint->text());
    // Stars are named from 1 but indexed from 0: btnStar3 is child 2.
    auto* anim = Rating()->listStar->GetChild(static_cast<std::size_t>(stars - 1))->GetComponent<Tilora::Engine::Animator>();
    EXPECT_EQ(anim->currentState(), "Pop");
    EXPECT_TRUE(anim->IsPlaying());
  }
  Driver("click btnClose");
  EXPECT_EQ(hint->text(), idle);
  EXPECT_TRUE(Gray(Rating()->btnRate->node()));
}

TEST_F(HomeScreenTest, ChosenStarsWithoutRateAreDiscardedOnClose) {
  Start({{"star_count", 3}});
  Driver("click btnRate");
  EXPECT_EQ(Lit(), "11100");
  Driver("click btnStar2");
  EXPECT_EQ(Lit(), "11000");
  EXPECT_EQ(Rating()->starCount, 2);
  Driver("click btnStar5");
  EXPECT_EQ(Lit(), "11111");
  Driver("click btnStar2");
  // Taken right before the close, so the clicks of the star buttons pressed above are not counted.
  int mark = Mark();
  Driver("click btnClose");
  EXPECT_EQ(ClicksSince(mark), 1) << "closing plays the click";
  EXPECT_EQ(State()["popup"], nullptr);
  EXPECT_EQ(Prefs::GetInt("star_count", -1), 3);
  // Reopening has to read the stored 3 again; the 2 chosen before the close must not linger in the
  // popup.
  Driver("click btnRate");
  EXPECT_EQ(Lit(), "11100");
  EXPECT_EQ(Rating()->starCount, 3);
}

TEST_F(HomeScreenTest, RateWithNoStarStoresZeroAndCloses) {
  Start();
  Driver("click btnRate");
  EXPECT_EQ(Lit(), "00000");
  Driver("click btnRate");  // the popup's, drawn over the panel's
  EXPECT_EQ(State()["popup"], nullptr);
  // Zero is a stored answer here, not the absence of one: the key must exist, and the default of
  // -1 would show if it did not.
  EXPECT_TRUE(Prefs::HasKey("star_count"));
  EXPECT_EQ(Prefs::GetInt("star_count", -1), 0);
  EXPECT_EQ(State()["opened"], nullptr);
}

TEST_F(HomeScreenTest, RateWithThreeStoresAndClosesWithoutTheStore) {
  Start();
  Driver("click btnRate");
  Driver("click btnStar3");
  Driver("click btnRate");
  EXPECT_EQ(State()["popup"], nullptr);
  EXPECT_EQ(Prefs::GetInt("star_count", -1), 3);
  EXPECT_EQ(State()["opened"], nullptr);
}

TEST_F(HomeScreenTest, RateWithFourOrFiveStoresStaysOpenAndOpensTheStorePage) {
  for (int stars : {4, 5}) {
    SCOPED_TRACE(stars);
    Start();
    Driver("click btnRate");
    Driver("click btnStar" + std::to_string(stars));
    // Marked after the star has been pressed, so only a sound started by Rate itself could be
    // counted.
    int mark = Mark();
    Driver("click btnRate");
    json s = State();
    EXPECT_EQ(s["popup"], "Home/PopupRating");
    EXPECT_EQ(s["opened"], kStoreUrl);
    EXPECT_EQ(Prefs::GetInt("star_count", -1), stars);
    EXPECT_EQ(ClicksSince(mark), 0) << "no click sound";
    // The next home screen lights the stored count.
    Tilora::Engine::SceneManager::LoadScene("HomeScene");
    Frames(2);
    Driver("click btnRate");
    EXPECT_EQ(Lit(), std::string(stars, '1') + std::string(5 - stars, '0'));
    TearDown();
    SetUp();
  }
}

TEST_F(HomeScreenTest, StoredStarCountOutOfRangeLightsWhatItCan) {
  // Counts outside 0 to 5 light no star or all five: -3 gives "00000" and 99 gives "11111".
  const std::vector<std::pair<int, std::string>> cases{{-3, "00000"}, {0, "00000"}, {5, "11111"}, {99, "11111"}};
  for (const auto& [stored, lit] : cases) {
    SCOPED_TRACE(stored);
    Start({{"star_count", stored}});
    Driver("click btnRate");
    EXPECT_EQ(Lit(), lit);
    Driver("click btnStar1");
    Driver("click btnClose");
    Driver("click btnRate");
    EXPECT_EQ(Lit(), lit);
    EXPECT_EQ(Prefs::GetInt("star_count", 0), stored) << "closing leaves the store alone";
    // Rate stores the count shown, never one the popup cannot show.
    Driver("click btnRate");
    // Only Rate writes the corrected value. A stored 99 survives opening, choosing one star and
    // closing; pressing Rate with five stars lit then stores 5. In the same way -3 becomes 0.
    EXPECT_EQ(Prefs::GetInt("star_count", 0), std::clamp(stored, 0, 5));
    TearDown();
    SetUp();
  }
}

TEST_F(HomeScreenTest, ModeButtonSwitchesMusicRecordsTheModeAndLoadsPlayScene) {
  const std::vector<std::pair<const char*, GameMod>> modes{
      {"btnClassic", GameMod::Classic}, {"btnTime", GameMod::Time}, {"btnBomb", GameMod::Bomb}};
  for (const auto& [button, mode] : modes) {
    SCOPED_TRACE(button);
    Start();
    // Sets a mode other than the one under test, so the right mode afterwards can only have come
    // from the button.
    GameManager::Instance()->SetGameMod(mode == GameMod::Classic ? GameMod::Bomb : GameMod::Classic);
    auto* audio = GameManager::InstanceAudio();
    bool checkedBeforeLoad = false;
    int gameMusicId = -1;
    // Runs inside the click below, just before the home scene goes, which is the one moment when
    // the order of music, mode and load can be seen. It captures locals by reference, so it is
    // cleared before the round ends.
    UnloadProbe() = [&] {
      if (Tilora::Engine::SceneManager::ActiveSceneName() != "HomeScene") return;
      // Shows that the probe really ran; without this flag, a listener that was not called would
      // let the checks inside it pass unnoticed.
      checkedBeforeLoad = true;
      const auto* game = Live(audio->musicGamePlay);
      ASSERT_NE(game, nullptr) << "the game music starts before the play scene loads";
      EXPECT_FLOAT_EQ(game->Volume(), 0.5f);
      gameMusicId = game->AudioID();
      EXPECT_EQ(Live(audio->musicHomeScreen), nullptr) << "the home music is stopping";
      EXPECT_EQ(GameManager::Instance()->GameMod(), mode);
    };
    Driver(std::string("click ") + button);
    EXPECT_TRUE(checkedBeforeLoad);
    EXPECT_EQ(State()["scene"], "PlayScene");
    Frames(3);
    const auto* game = Live(audio->musicGamePlay);
    ASSERT_NE(game, nullptr);
    // Ids only grow, so a restarted track would carry a higher id than the one noted before the
    // load.
    EXPECT_EQ(game->AudioID(), gameMusicId) << "the play scene does not restart the game music";
    EXPECT_EQ(GameManager::Instance()->GameMod(), mode);
    UnloadProbe() = nullptr;
    TearDown();
    SetUp();
  }
}

TEST_F(HomeScreenTest, BackOnAModeWhileTheGameMusicFadesOutItPlaysOnAsOneCopy) {
  Start();
  // Unlike Live, this counts a copy that is fading out, so old and new music playing together
  // would give 2.
  const auto copies = [&] {
    int n = 0;
    const json playing = State()["audio"]["playing"];
    for (const auto& clip : playing) n += clip == "Music/Game Play Music";
    return n;
  };
  Driver("click btnClassic");
  Frames(120);
  Driver("click btnPause");
  Driver("click btnHome");
  Frames(20);  // the game music is a third of the way out
  ASSERT_EQ(State()["scene"], "HomeScene");
  ASSERT_EQ(copies(), 1);
  Driver("click btnClassic");
  EXPECT_EQ(copies(), 1) << "one game music, not a second under the one fading out";
  Frames(60);
  EXPECT_EQ(copies(), 1);
  const auto* game = Live(GameManager::InstanceAudio()->musicGamePlay);
  ASSERT_NE(game, nullptr);
  EXPECT_FLOAT_EQ(game->Fade(), 1.f) << "back in full";
  EXPECT_FLOAT_EQ(game->Volume(), 0.5f);
  // At sixty frames a second the 120, 20 and 60 frames add up to about 3.3 seconds. A track
  // started afresh by the second click would stand at about one second.
  EXPECT_GT(game->Position(), 3.f) << "it played on from where it was";
}

TEST_F(HomeScreenTest, ShareRecordsTheStoreLinkExactlyAndSaysSoInAToast) {
  Start();
  int mark = Mark();
  Driver("click btnShare");
  json s = State();
  const std::string expected = "https://" + Tilora::Engine::Settings::Get("storeHost") + "/store/apps/details?id=" +
                               Tilora::Engine::Settings::Get("packageName");
  EXPECT_EQ(expected, kStoreUrl);
  // The whole object is compared, so an extra or missing field fails as well as a wrong text.
  EXPECT_EQ(s["share"], json({{"subject", "TiloraRavur"},
                              {"title", "Share your high score"},
                              {"type", "text/plain"},
                              {"text", expected}}));
  EXPECT_EQ(s["toast"], "Link copied to the clipboard");
  EXPECT_EQ(ClicksSince(mark), 1);
  EXPECT_EQ(s["opened"], nullptr) << "sharing opens nothing";
}

TEST_F(HomeScreenTest, ToastTypeRuleShortAtZeroOrLessLongFromOne) {
  Start();
  const std::vector<std::pair<int, double>> cases{{-3, 2.0}, {0, 2.0}, {1, 3.5}, {2, 3.5}};
  for (const auto& [type, seconds] : cases) {
    SCOPED_TRACE(type);
    Tilora::Game::Utils::ApplicationUtils::_ShowToast("No Internet Connection!", type);
    // Looks a tenth of a second before and after the end: for a 2.0 second toast at 1.9 and then
    // at 2.1, for a 3.5 second one at 3.4 and 3.6.
    Driver("wait " + std::to_string(seconds - 0.1));
    EXPECT_EQ(State()["toast"], "No Internet Connection!");
    Driver("wait 0.2");
    EXPECT_EQ(State()["toast"], nullptr);
  }
  Tilora::Game::Utils::ApplicationUtils::ShowShortToast("short");
  Driver("wait 1.9");
  EXPECT_EQ(State()["toast"], "short");
  // Shown when the short toast has a tenth of a second left. It must get its own full time, so it
  // is still up 3.4 seconds later and gone at 3.6.
  Tilora::Game::Utils::ApplicationUtils::ShowLongToast("long");  // replaces the short one
  EXPECT_EQ(State()["toast"], "long");
  Driver("wait 3.4");
  EXPECT_EQ(State()["toast"], "long");
  Driver("wait 0.2");
  EXPECT_EQ(State()["toast"], nullptr);
}

TEST_F(HomeScreenTest, PrivacyOpensTheSettingsAddressWithoutAClick) {
  Start();
  Driver("click btnSetting");
  int mark = Mark();
  Driver("click btnPrivacy");
  EXPECT_EQ(State()["opened"], Tilora::Engine::Settings::Get("privacyUrl"));
  EXPECT_EQ(ClicksSince(mark), 0);
  EXPECT_EQ(State()["popup"], "Home/PopupSetting");
}

TEST_F(HomeScreenTest, QuitAsksForTheOrderlyQuitAfterTheClick) {
  Start();
  Driver("click btnSetting");
  int mark = Mark();
  EXPECT_FALSE(Application::quitRequested());
  Driver("click btnQuit");
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_EQ(ClicksSince(mark), 1);
}

// Runs with a settings file of its own in front of the real ones.
class HomeSettingsTest : public HomeScreenTest {
 protected:
  // Has to be called before Start or Boot. The temporary folder comes first among the roots, so
  // its settings.json is found ahead of the real one, and Reload replaces the settings already
  // read.
  void UseSettings(const json& settings) {
    std::filesystem::create_directories(root_.path);
    std::ofstream(root_.path / "settings.json") << settings.dump();
    Tilora::Engine::Resources::SetRoots({root_.path, TILORA_TEST_ASSETS, TILORA_SOURCE_ASSETS, TILORA_GEN_ASSETS});
    Tilora::Engine::Settings::Reload();
  }
  // The app is shut down first and the usual roots come back after it, so later tests read the
  // real settings. Tests that loop call this by hand, and so need UseSettings again in each round.
  void TearDown() override {
    HomeScreenTest::TearDown();
    Tilora::Engine::Resources::SetRoots({TILORA_TEST_ASSETS, TILORA_SOURCE_ASSETS, TILORA_GEN_ASSETS});
    Tilora::Engine::Settings::Reload();
  }
  // A complete set of settings the home screen starts with. Each test changes its own copy, so a
  // failure points to the field it touched.
  static json Good() {
    return {{"packageName", "com.korvel.ludora"},
            {"storeHost", "play.google.com"},
            {"privacyUrl", "https://korvel.github.io/ludora/privacy.html"},
            {"adsAppId", "app"},
            {"adsInterstitialUnit", "interstitial"},
            {"adsRewardedVideoUnit", "rewarded"},
            {"adsNativeUnit", "native"}};
  }
  Tilora::Testing::TempDir root_;
};

TEST_F(HomeSettingsTest, AMissingSettingFailsTheStartNamingIt) {
  for (const char* key : {"packageName", "storeHost", "privacyUrl"}) {
    SCOPED_TRACE(key);
    json settings = Good();
    settings.erase(key);
    UseSettings(settings);
    try {
      // Boot is called directly because it is expected to throw. ADD_FAILURE records a failure
      // without throwing, so the catch below does not swallow it.
      Boot("HomeScene");
      ADD_FAILURE() << "the home scene started without " << key;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
    }
    TearDown();
    SetUp();
  }
}

TEST_F(HomeSettingsTest, OnlyHttpsPrivacyAddressesAreOpened) {
  // The refused addresses include plain http, other schemes, a user name before the host, and a
  // space in the path. For these the state's "opened" stays null while the screen itself starts
  // normally.
  const std::vector<std::pair<std::string, bool>> cases{
      {"https://korvel.github.io/ludora/privacy.html", true},
      {"http://korvel.github.io/privacy.html", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"https://user@evil.example/", false},
      {"https://korvel.github.io/a b", false},
      {"", false}};
  for (const auto& [url, opens] : cases) {
    SCOPED_TRACE(url);
    json settings = Good();
    settings["privacyUrl"] = url;
    UseSettings(settings);
    Start();
    Driver("click btnSetting");
    Driver("click btnPrivacy");
    EXPECT_EQ(State()["opened"], opens ? json(url) : json(nullptr));
    TearDown();
    SetUp();
  }
}

TEST_F(HomeSettingsTest, AStoreHostOrPackageThatIsNotPlainOpensNothing) {
  // A host carrying a path and query, or a package carrying a second parameter, would change where
  // the assembled link leads. The rating is still stored as 5; only the page is withheld.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"evil.example/x?y=", "com.korvel.ludora"}, {"play.google.com", "com.korvel.ludora&x=1"}, {"", "com.korvel.ludora"}};
  for (const auto& [host, package] : cases) {
    SCOPED_TRACE(host + " " + package);
    json settings = Good();
    settings["storeHost"] = host;
    settings["packageName"] = package;
    UseSettings(settings);
    Start();
    Driver("click btnRate");
    Driver("click btnStar5");
    Driver("click btnRate");
    EXPECT_EQ(State()["opened"], nullptr);
    EXPECT_EQ(Prefs::GetInt("star_count", -1), 5);
    TearDown();
    SetUp();
  }
}

// The palette lookup reads the live play controller's colours, and white for anything else.
TEST_F(HomeScreenTest, GetColorReadsThePlayControllersColoursElseWhite) {
  using Tilora::Game::Common::BlockColor;
  using Tilora::Game::Utils::ApplicationUtils;
  const Tilora::Engine::Color white{1, 1, 1, 1};
  Start();
  EXPECT_EQ(ApplicationUtils::GetColor(BlockColor::RED), white) << "no play scene, no palette";
  Driver("click btnClassic");
  Frames(2);
  auto* play = Tilora::Game::Play::PlayManager::Instance();
  ASSERT_NE(play, nullptr);
  const std::vector<std::pair<BlockColor, Tilora::Engine::Color>> cases{
      {BlockColor::YELLOW, play->Yellow()}, {BlockColor::GREEN, play->Green()},     {BlockColor::PURPLE, play->Purple()},
      {BlockColor::BLUE, play->Blue()},     {BlockColor::MAGENTA, play->Magenta()}, {BlockColor::RED, play->Red()}};
  for (const auto& [color, expected] : cases) EXPECT_EQ(ApplicationUtils::GetColor(color), expected);
  // Changing a colour after the scene has started shows that the lookup asks the controller at
  // each call and keeps no copy.
  play->SetBlue({0.1f, 0.2f, 0.3f, 1.f});
  EXPECT_EQ(ApplicationUtils::GetColor(BlockColor::BLUE), Tilora::Engine::Color(0.1f, 0.2f, 0.3f, 1.f));
  // White is also the fallback, so this makes sure a matching yellow above was really read from
  // the palette.
  EXPECT_NE(play->Yellow(), white);
  for (int bad : {-1, 6, 42}) EXPECT_EQ(ApplicationUtils::GetColor(static_cast<BlockColor>(bad)), white) << bad;
}

}  // namespace
