// The offline ads provider: loads that complete from its own tick a fixed number of frames later
// (or fail while filling is off), the rewarded screen's countdown deciding the reward, the
// interstitial frequency cap, native house ads and their clickable headline, the driver's `ads`
// and `ad`; and the routing-table test behind network reachability.
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/AdsSdkOffline.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "support/HeadlessApp.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Tilora::Engine;

namespace {

// Boots a scene holding just a camera, so an ad screen that appears comes from the test itself.
// The tests reach the provider directly through Ads() and see what is on screen through the
// driver's state, whose "ad" member is null while no ad is up and otherwise names its kind, such
// as "rewarded".
class AdsSdkTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    Boot("AdsScene", [](Scene& s) { s.CreateNode("Main Camera")->AddComponent<Camera>(); });
    Frames(1);
  }
  static AdsSdkOffline& Ads() { return *AdsSdkOffline::Current(); }
  nlohmann::json Ad() { return nlohmann::json::parse(Driver("state"))["ad"]; }
};

TEST_F(AdsSdkTest, LoadsCompleteFromTheTickAFixedNumberOfFramesLaterOrFailWithoutFill) {
  // Both outcomes run through the same steps, and exactly one of the two counters may move. The
  // pass without fill comes last, so filling is switched on again after the loop.
  for (bool fill : {true, false}) {
    SCOPED_TRACE(fill);
    Driver(fill ? "ads 1" : "ads 0");
    auto ad = Ads().CreateInterstitial("unit");
    int loaded = 0, failed = 0;
    ad->OnAdLoaded.Subscribe([&] { ++loaded; });
    ad->OnAdFailedToLoad.Subscribe([&] { ++failed; });
    ad->LoadAd({});
    ad->LoadAd({});  // a second request while one is on its way is the same load
    EXPECT_EQ(loaded + failed, 0);
    // Pins the exact frame: after LOAD_FRAMES - 1 frames neither event has come, and one more
    // frame brings it.
    Frames(AdsSdkOffline::LOAD_FRAMES - 1);
    EXPECT_EQ(loaded + failed, 0);
    Frames(1);
    EXPECT_EQ(loaded, fill ? 1 : 0);
    EXPECT_EQ(failed, fill ? 0 : 1);
    EXPECT_EQ(ad->IsLoaded(), fill);
    // Waits a whole load time more. If the second LoadAd had queued a load of its own, its event
    // would arrive here and make the sum 2.
    Frames(AdsSdkOffline::LOAD_FRAMES);
    EXPECT_EQ(loaded + failed, 1);
  }
  Driver("ads 1");
  // A value other than 0 or 1 is refused. Searching backwards from position 0 can match only at
  // the start, so this checks that the answer begins with the error mark.
  EXPECT_EQ(Driver("ads 2", true).rfind("error:", 0), 0u);
}

TEST_F(AdsSdkTest, TheRewardComesOnlyWithAVideoWatchedToTheEnd) {
  struct Case {
    const char* watched;
    std::vector<std::string> events;
  };
  // The two cases lie on either side of the five-second countdown: closing after 4.9 s gives just
  // the closed event, closing after 5 s gives the reward first and then the closed event.
  for (const Case& c : {Case{"wait 4.9", {"closed"}}, Case{"wait 5", {"rewarded", "closed"}}}) {
    SCOPED_TRACE(c.watched);
    AdsSdk::RewardBasedVideoAd& video = Ads().RewardBasedVideo();
    std::vector<std::string> events;
    const int a = video.OnAdRewarded.Subscribe([&](const AdsSdk::Reward&) { events.push_back("rewarded"); });
    const int b = video.OnAdClosed.Subscribe([&] { events.push_back("closed"); });
    video.Show();  // nothing loaded: nothing shown
    EXPECT_TRUE(Ad().is_null());
    video.LoadAd({}, "unit");
    Frames(AdsSdkOffline::LOAD_FRAMES);
    ASSERT_TRUE(video.IsLoaded());
    video.Show();
    // Showing uses up the loaded ad, so another LoadAd is needed before the next Show. The second
    // pass relies on this when its first Show must show nothing.
    EXPECT_FALSE(video.IsLoaded());
    EXPECT_EQ(Ad(), "rewarded");
    Driver(c.watched);
    Driver("click btnCloseAd");
    Frames(1);
    EXPECT_TRUE(Ad().is_null());
    EXPECT_EQ(events, c.events);
    // The handlers hold references to this pass's event list, which is gone when the pass ends,
    // while the video belongs to the provider and lives on. Left subscribed, they would write to a
    // dead list in the next pass.
    video.OnAdRewarded.Unsubscribe(a);
    video.OnAdClosed.Unsubscribe(b);
  }
}

// An ad screen whose art cannot be drawn is up all the same, with its close button, and closes.
TEST_F(AdsSdkTest, AnAdWhoseArtFailsStillCloses) {
  // The icon path names no sprite, so drawing the ad fails inside Show. The error reaches the
  // caller, yet the ad already counts as up and has to be closed like another.
  Ads().SetHouseAds({{"Tilora Time", "Tilora", "Beat the clock!", "Play now", "Test/NoSuchIcon", nullptr}});
  AdsSdk::RewardBasedVideoAd& video = Ads().RewardBasedVideo();
  int closed = 0;
  const int sub = video.OnAdClosed.Subscribe([&] { ++closed; });
  video.LoadAd({}, "unit");
  Frames(AdsSdkOffline::LOAD_FRAMES);
  EXPECT_THROW(video.Show(), std::runtime_error);
  EXPECT_EQ(Ad(), "rewarded");
  Driver("click btnCloseAd");
  Frames(1);
  EXPECT_TRUE(Ad().is_null());
  EXPECT_EQ(closed, 1);
  video.OnAdClosed.Unsubscribe(sub);
  // Takes the ad with the missing icon out of the provider again.
  Ads().SetHouseAds({});
}

TEST_F(AdsSdkTest, AnInterstitialIsFilledAtMostOncePerInterval) {
  ASSERT_EQ(Ads().InterstitialInterval(), 120.f);  // the setting
  auto ad = Ads().CreateInterstitial("unit");
  int closed = 0;
  ad->OnAdClosed.Subscribe([&] { ++closed; });
  ad->LoadAd({});
  Frames(AdsSdkOffline::LOAD_FRAMES);
  ad->Show();
  EXPECT_EQ(Ad(), "interstitial");
  Driver("click btnCloseAd");
  Frames(1);
  EXPECT_EQ(closed, 1);
  ad->LoadAd({});
  // The second request was made right after the first ad closed. At 118 s it is still waiting,
  // since the interval is 120 s, and Show does nothing. Two more seconds pass the limit and the
  // same request is filled, with no new LoadAd.
  Driver("wait 118");
  EXPECT_FALSE(ad->IsLoaded());
  ad->Show();
  EXPECT_TRUE(Ad().is_null());
  Driver("wait 2");
  EXPECT_TRUE(ad->IsLoaded());
}

TEST_F(AdsSdkTest, ANativeHouseAdCarriesItsTextsAndItsHeadlineTakesTheClick) {
  int clicks = 0;
  // The last member is the ad's click action; the other texts and the icon path come back through
  // the getters below.
  Ads().SetHouseAds({{"Tilora Bomb", "Tilora", "Clear the bombs!", "Play now", "Ads/IconBomb", [&] { ++clicks; }}});
  auto loader = Ads().CreateNativeLoader("unit");
  std::shared_ptr<AdsSdk::UnifiedNativeAd> got;
  loader->OnUnifiedNativeAdLoaded.Subscribe([&](std::shared_ptr<AdsSdk::UnifiedNativeAd> ad) { got = std::move(ad); });
  loader->LoadAd({});
  Frames(AdsSdkOffline::LOAD_FRAMES);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->GetHeadlineText(), "Tilora Bomb");
  EXPECT_EQ(got->GetAdvertiserText(), "Tilora");
  EXPECT_EQ(got->GetCallToActionText(), "Play now");
  EXPECT_EQ(got->GetIconTexture()->path(), "Ads/IconBomb");
  EXPECT_NE(got->GetAdChoicesLogoTexture(), nullptr);
  // A node without a Button cannot take the click, so registering it answers false.
  Node plain("plain");
  EXPECT_FALSE(got->RegisterHeadlineTextGameObject(&plain));
  Node headline("headline");
  auto* button = headline.AddComponent<Button>();
  // Registering must replace the button's listeners, not add to them: this one fails the test if
  // it still runs, and the click count must be exactly 1.
  button->AddListener([] { ADD_FAILURE() << "the old handler stays"; });
  EXPECT_TRUE(got->RegisterHeadlineTextGameObject(&headline));
  button->Invoke();
  EXPECT_EQ(clicks, 1);
}

TEST(DeviceTest, ADefaultRouteThatIsUpOffTheLoopbackMeansReachable) {
  // The heading line of Linux's IPv4 routing table. A table with nothing below it was read but
  // holds no route, which is different from an empty text.
  const std::string head = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n";
  struct Case {
    std::string v4, v6;
    std::optional<bool> reachable;
  };
  // In an IPv6 route line the ninth field holds the flags and the last one the device. Here flags
  // 3 mean up and through a gateway, on eth0.
  const std::string v6Default =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fd000000000000000000000000000001 "
      "00000400 00000002 00000000 00000003     eth0\n";
  // The destination is all zeros here too, but the flags lack the lowest bit, which means up, and
  // the device is lo. A match on the destination alone would wrongly count it as a default route.
  const std::string v6Unreachable =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 "
      "ffffffff 00000001 00000000 00200200       lo\n";
  // In the IPv4 flags bit 1 means up and bit 2 a gateway: 0003 is a usable default route, 0002 is
  // one that is down. Either table is enough for a yes. Two empty texts give no answer instead of
  // a no.
  for (const Case& c : {
           Case{head + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\n", "", true},
           Case{head + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n", "", false},  // no default
           Case{head + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\n", "", false},  // not up
           Case{head + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\n", "", false},
           Case{head, v6Default, true},
           Case{head, v6Unreachable, false},
           Case{"", "", std::nullopt},  // cannot tell
       }) {
    SCOPED_TRACE(c.v4 + c.v6);
    EXPECT_EQ(Device::HasDefaultRoute(c.v4, c.v6), c.reachable);
  }
}

// A server on this machine's loopback is reached with no network at all (a machine with no
// default route still reaches a board on 127.0.0.1); the driver's forcing still wins.
TEST(DeviceTest, ALoopbackHostNeedsNoNetwork) {
  struct Case {
    const char* host;
    bool loopback;
  };
  // A port and the brackets of an IPv6 host are allowed for, but the host itself must match as a
  // whole: a loopback address with a name after it, a digit before it or a part missing is
  // refused.
  for (const Case& c : {Case{"127.0.0.1", true}, Case{"127.0.0.1:8080", true}, Case{"127.4.5.6", true},
                        Case{"localhost:80", true}, Case{"[::1]:8080", true}, Case{"[::1]", true},
                        Case{"127.0.0.1.example", false}, Case{"1127.0.0.1", false}, Case{"127.0.0", false},
                        Case{"[::2]:80", false}, Case{"board.example:443", false}, Case{"", false},
                        Case{"localhost.example", false}}) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(Device::IsLoopbackHost(c.host), c.loopback);
  }
  Device::SetNetworkReachable(false);
  EXPECT_FALSE(Device::isHostReachable("127.0.0.1:8080")) << "the driver's net 0 holds for the loopback too";
  Device::SetNetworkReachable(true);
  EXPECT_TRUE(Device::isHostReachable("board.example"));
  // Drops the forced answer, so the last check rests on the loopback rule and no forced state is
  // left for later tests.
  Device::Reset();
  EXPECT_TRUE(Device::isHostReachable("127.0.0.1:8080"));
}

}  // namespace
