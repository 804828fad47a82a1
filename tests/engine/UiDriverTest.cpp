// Buttons through the driver's taps and clicks, find, and a screenshot of what was drawn.
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "support/HeadlessApp.h"
#include "tests/engine/TestComponents.h"

#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

using namespace Tilora::Engine;

namespace {

// Sends the driver text commands against a booted app and checks the outcome in its JSON replies,
// error lines, click counts and the pixels of saved screenshots. The fixture boots one template
// screen on a 720 by 1280 frame, and the pixel positions in its tests follow from that layout.
// Smaller groups after it boot their own scene for blending, test touch ids with no app at all,
// and run the app in a forked child to see it die by a signal.
class UiDriverTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    // Must come before the template is instantiated: the ClickCounter that Clicks() reads is not
    // added in code, so it has to come from the template by its registered name.
    Tilora::Testing::RegisterTestComponents();
    Boot("UiTest", [](Scene& s) {
      s.CreateNode("Main Camera")->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
      Template::Load("Test/ButtonScreen")->Instantiate(nullptr);
    });
    Frames(1);
  }
  int Clicks() { return scene().Find("btnGo")->GetComponent<Tilora::Testing::ClickCounter>()->clicks; }
};

TEST_F(UiDriverTest, ClickReachesTheButtonAndFindReportsItsPlace) {
  auto found = nlohmann::json::parse(Driver("find btnGo"));
  EXPECT_TRUE(found["found"].get<bool>());
  EXPECT_TRUE(found["active"].get<bool>());
  // 200 × 120 canvas units, 200 below the centre, at 1.28 pixels per canvas unit.
  EXPECT_NEAR(found["x"].get<double>(), 360.0, 0.6);
  // Pixel y grows downward, so 200 units below the centre is 640 + 200 × 1.28 = 896, the point the
  // taps below use.
  EXPECT_NEAR(found["y"].get<double>(), 640.0 + 256.0, 0.6);
  EXPECT_NEAR(found["w"].get<double>(), 256.0, 0.6);
  EXPECT_NEAR(found["h"].get<double>(), 153.6, 0.6);
  for (const char* k : {"x", "y", "w", "h"})  // printed to one decimal, as rounded
    EXPECT_DOUBLE_EQ(found[k].get<double>() * 10, std::round(found[k].get<double>() * 10)) << k;
  EXPECT_EQ(nlohmann::json::parse(Driver("find txtGo"))["text"], "GO");
  Driver("click btnGo");
  EXPECT_EQ(Clicks(), 1);
  // A press that slides off the button before release is no click.
  Driver("down 360 896");
  // The button spans x 232 to 488 and y 819.2 to 972.8, so this point is well outside it.
  Driver("move 100 100");
  Driver("up");
  EXPECT_EQ(Clicks(), 1);
  Driver("tap 360 896");
  EXPECT_EQ(Clicks(), 2);
}

TEST_F(UiDriverTest, ReleasePutsBackTheLookBeforeThePressOrKeepsWhatWasSetMeanwhile) {
  Node* go = scene().Find("btnGo");
  auto* button = go->GetComponent<Button>();
  auto* image = go->GetComponent<Graphic>();
  const Vec3 rest = go->localScale();
  const Color restColor = image->color();
  Driver("down 360 896");
  ASSERT_TRUE(button->pressed());
  EXPECT_LT(go->localScale().x, rest.x);
  Driver("up");
  EXPECT_EQ(go->localScale(), rest);
  EXPECT_EQ(image->color(), restColor);
  // An animation sets the scale and fades the button while the finger holds it.
  Driver("down 360 896");
  go->SetLocalScale({1.5f, 1.5f, 1.f});
  // Read while pressed, so its red, green and blue may carry the pressed look; only alpha is
  // changed. After release those three must be back at rest and alpha still 0.5, so what was set
  // meanwhile is told apart by channel, not by whole colour.
  Color faded = image->color();
  faded.a = 0.5f;
  image->SetColor(faded);
  Driver("up");
  EXPECT_EQ(go->localScale(), (Vec3{1.5f, 1.5f, 1.f}));
  EXPECT_EQ(image->color(), (Color{restColor.r, restColor.g, restColor.b, 0.5f}));
}

TEST_F(UiDriverTest, CoveredOrMissingButtonsAreErrors) {
  EXPECT_NE(Driver("click btnUnder", true).find("error: "), std::string::npos);
  EXPECT_NE(Driver("click btnNothing", true).find("error: no active button"), std::string::npos);
  auto missing = nlohmann::json::parse(Driver("find nothing"));
  EXPECT_EQ(missing["found"], false);
  // The reply for a missing node has the same keys as for a found one, so a script can read them
  // without checking first.
  for (const char* k : {"name", "active", "text", "x", "y", "w", "h"}) EXPECT_TRUE(missing.contains(k)) << k;
  EXPECT_NE(Driver("frames x", true).find("error: "), std::string::npos);
  EXPECT_NE(Driver("bogus", true).find("error: unknown command"), std::string::npos);
}

TEST_F(UiDriverTest, OddArgumentsAreErrorsThatNameTheProblem) {
  // Replies are compared whole. Where both arguments are out of place, as in the first case, the
  // first bad one is named.
  const std::pair<const char*, const char*> cases[] = {
      {"tap 1e30 -5", "error: pixel out of range: 1e30"},
      {"down 0 1e300", "error: pixel out of range: 1e300"},
      {"tap nan 0", "error: not a number: nan"},
      {"tap 5", "error: missing argument 2"},
      {"focus -1", "error: focus takes 0 or 1"},
      {"focus 2", "error: focus takes 0 or 1"},
      {"net 0.5", "error: net takes 0 or 1"},
      {"up", "error: no touch is down"},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(Driver(line, true), expected) << line;
  Driver("tap -50 2000");  // off the screen is no error: only what no screen has
}

TEST_F(UiDriverTest, ScreenshotShowsWhatWasDrawn) {
  auto file = dataDir / "shot.png";
  std::filesystem::create_directories(dataDir);
  Driver("screen " + file.string());
  SDL_Surface* raw = IMG_Load(file.c_str());
  ASSERT_NE(raw, nullptr);
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  EXPECT_EQ(s->w, 720);
  EXPECT_EQ(s->h, 1280);
  auto pixel = [&](int x, int y) {
    Uint8 r, g, b;
    // Indexing rows by s->w works because the surface was converted to 32 bits a pixel, which
    // leaves no padding at the end of a row.
    SDL_GetRGB(static_cast<Uint32*>(s->pixels)[y * s->w + x], s->format, &r, &g, &b);
    return std::array<int, 3>{r, g, b};
  };
  // 200 canvas units above the centre, the mirror image of btnGo's place: 640 - 256 = 384.
  EXPECT_EQ(pixel(360, 640 - 256), (std::array<int, 3>{0, 0, 255})) << "the blue cover";
  // The button's left edge is at x 232, so 250 is 18 pixels inside it.
  auto onButton = pixel(250, 896);  // red square left of the label
  EXPECT_GT(onButton[0], 200);
  EXPECT_LT(onButton[2], 40);
  EXPECT_EQ(pixel(10, 10), (std::array<int, 3>{0, 0, 0})) << "the camera's background";
  SDL_FreeSurface(s);
}

// A label recoloured to a colour whose channels read like the old ones run together
// (0,25,50 and 0,255,0) is drawn anew.
TEST_F(UiDriverTest, RecolouredLabelIsDrawnInItsNewColour) {
  auto* label = scene().Find("txtGo")->GetComponent<Text>();
  auto maxGreen = [&](const char* name) {
    auto file = dataDir / name;
    Driver("screen " + file.string());
    SDL_Surface* raw = IMG_Load(file.c_str());
    EXPECT_NE(raw, nullptr);
    // ASSERT_NE cannot be used in a lambda that returns a value; -1 makes either check below fail
    // instead of reading a null surface.
    if (!raw) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    int best = 0;
    // This area lies inside the button's edges, so green elsewhere on the screen is not counted.
    // The highest value is taken because the smoothed edges of the letters mix with the
    // background.
    for (int y = 830; y < 962; ++y)
      for (int x = 240; x < 480; ++x) {
        Uint8 r, g, b;
        SDL_GetRGB(static_cast<Uint32*>(s->pixels)[y * s->w + x], s->format, &r, &g, &b);
        best = std::max<int>(best, g);
      }
    SDL_FreeSurface(s);
    return best;
  };
  std::filesystem::create_directories(dataDir);
  label->SetColor({0.f, 25.f / 255.f, 50.f / 255.f, 1.f});
  EXPECT_NEAR(maxGreen("a.png"), 25, 3);
  // Written without separators, 0,25,50 and 0,255,0 both give 02550, so a cache key built that way
  // would return the old picture.
  label->SetColor({0.f, 1.f, 0.f, 1.f});
  EXPECT_GT(maxGreen("b.png"), 200);
}

}  // namespace

namespace {

class SeeThroughTest : public Tilora::Testing::HeadlessApp {};

// Opaque art is copied without blending for speed; drawn see-through it must still blend.
TEST_F(SeeThroughTest, OpaqueSpriteDrawnHalfTransparentBlendsWithWhatIsBelow) {
  Boot("SeeThrough", [](Scene& s) {
    s.CreateNode("Main Camera")->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
    Node* n = s.CreateNode("Half");
    n->SetLocalScale({20, 20, 1});
    auto* sr = n->AddComponent<SpriteRenderer>();
    sr->SetSprite(Sprite::Load("Test/Square"));
    sr->SetColor({1, 1, 1, 0.5f});
  });
  Frames(1);
  auto file = dataDir / "half.png";
  Driver("screen " + file.string());
  SDL_Surface* raw = IMG_Load(file.c_str());
  ASSERT_NE(raw, nullptr);
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  Uint8 r, g, b;
  SDL_GetRGB(static_cast<Uint32*>(s->pixels)[640 * s->w + 360], s->format, &r, &g, &b);
  // Half of 255 over black is 127.5, hence about 128; a plain copy without blending would leave
  // 255.
  EXPECT_NEAR(r, 128, 3);
  EXPECT_NEAR(b, 128, 3);
  SDL_FreeSurface(s);
}

}  // namespace

namespace {

// Platform fingers (SDL finger ids) share the touch ids from 1 up; an id is free again at its up.
TEST(TouchIdTest, HeldFingersNeverShareAnId) {
  // The finger table is shared by the whole process, so it is emptied here for ids to start at 1,
  // and again at the end to leave no finger held.
  Input::Reset();
  int a = Input::TouchIdFor(1001), b = Input::TouchIdFor(1002);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(Input::TouchIdFor(1001), a) << "the same finger keeps its id";
  Input::ReleaseTouchId(1001);
  // Id 1 is free and 2 is still held. Numbering by count, one held finger plus one, would give 2
  // and clash; the lowest free id is 1.
  int c = Input::TouchIdFor(1003);
  EXPECT_NE(c, b) << "a new finger must not take the id of one still held";
  EXPECT_EQ(c, 1);
  EXPECT_EQ(Input::TouchIdFor(1004), 3);
  Input::Reset();
}

class SignalTest : public Tilora::Testing::HeadlessApp {};

// A harness stops a runaway headless run with SIGTERM: it must end even inside a long command.
TEST_F(SignalTest, TermEndsAHeadlessRunInTheMiddleOfACommand) {
  // The child writes one byte here once it has booted, so that the signal is not sent during
  // start-up.
  int fd[2];
  ASSERT_EQ(pipe(fd), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fd[0]);
    Boot("SignalTest", [](Scene& s) { s.CreateNode("Idle"); });
    char ok = 'b';
    (void)!write(fd[1], &ok, 1);
    // Never returns, so the child cannot run on into the parent's half of the test; only a signal
    // ends it.
    for (;;) Frames(1000);
  }
  // With the parent's write end closed, a child that dies before writing makes the read return 0
  // and the test fail, instead of blocking for good.
  close(fd[1]);
  char c = 0;
  ASSERT_EQ(read(fd[0], &c, 1), 1);
  close(fd[0]);
  // Gives the child 50 ms to get from its write into the long run of frames.
  usleep(50000);
  kill(pid, SIGTERM);
  int status = 0;
  pid_t done = 0;
  // WNOHANG returns 0 while the child still runs, so this polls for up to 200 × 25 ms, about 5
  // seconds.
  for (int i = 0; i < 200 && done == 0; ++i) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) usleep(25000);
  }
  if (done == 0) {
    // SIGKILL cannot be caught, so the blocking wait after it ends and no child is left behind.
    // The status then names SIGKILL, which fails the check below.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // The child must die by SIGTERM itself: an ordinary exit, even with code 0, does not pass.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the run went on after SIGTERM";
}

}  // namespace
