// The ads provider that needs no network and no account: it serves the app's own house ads
// (creatives the app hands it at boot) and draws them itself. A load completes LOAD_FRAMES frames
// after it was asked for, or fails while filling is off (the driver's `ads 0`). A rewarded video is
// a full-screen screen with a REWARD_SECONDS countdown and a close button that is always there;
// closing after the countdown sends "rewarded" then "closed", before it only "closed". An
// interstitial is a full-screen screen with a close button; one is filled at most once per
// interval of play (the "adsInterstitialIntervalSeconds" setting), as an ad network caps them.
// Every event is raised from Tick, the provider's own step in the frame.
#pragma once

#include "engine/platform/AdsSdk.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace Tilora::Engine {

class AdScreen;

class AdsSdkOffline : public AdsSdk {
 public:
  static constexpr int LOAD_FRAMES = 30;
  static constexpr float REWARD_SECONDS = 5.f;
  static constexpr float DEFAULT_INTERSTITIAL_INTERVAL = 120.f;
  static constexpr const char* INTERVAL_SETTING = "adsInterstitialIntervalSeconds";
  static constexpr const char* KIND_INTERSTITIAL = "interstitial";
  static constexpr const char* KIND_REWARDED = "rewarded";

  // One house ad: what it advertises and what tapping it does (never a browser).
  struct HouseAd {
    std::string headline;
    std::string advertiser;
    std::string tagline;
    std::string callToAction;
    std::string iconSprite;  // resource path
    std::function<void()> onClick;
  };

  AdsSdkOffline();
  ~AdsSdkOffline() override;

  // The offline provider when it is the one in use, else nullptr.
  static AdsSdkOffline* Current();

  void SetHouseAds(std::vector<HouseAd> ads);
  const std::vector<HouseAd>& HouseAds() const { return m_houseAds; }
  // Whether loads are filled (on by default).
  void SetFill(bool on) { m_fill = on; }
  bool fill() const { return m_fill; }
  float InterstitialInterval() const { return m_interval; }

  // AdsSdk.
  void Initialize(const std::string& appId) override;
  bool IsInitialized() const override { return m_initialized; }
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
  RewardBasedVideoAd& RewardBasedVideo() override;
  std::unique_ptr<AdLoader> CreateNativeLoader(const std::string& unitId) override;
  std::string ShowingKind() const override;
  // House ads are the app's own: nothing needs the network.
  bool NeedsNetwork() const override { return false; }

  // One frame of `dt` seconds of real time: the screen's countdown (held while the app is
  // paused), queued events, then loads that are due.
  void Tick(float dt, bool paused);
  // The screen's close button.
  void CloseScreen();
  // Seconds of the rewarded countdown still to go (0 when none runs).
  float RewardRemaining() const { return m_rewardLeft; }
  // Whether its clock has work: a load on its way, an event to deliver, a screen up.
  bool Busy() const { return m_showing || !m_pending.empty() || !m_events.empty() || !m_delivering.empty(); }
  // Whether a rewarded video load is on its way.
  bool RewardedLoading() const;
  // Back to a fresh provider: nothing loaded, pending or shown, filling on, the cap open.
  void Reset();

 private:
  class Interstitial;
  class RewardedVideo;
  class NativeAd;
  class NativeLoader;
  enum class Kind { Interstitial, Rewarded, Native };
  struct Pending {
    Kind kind;
    void* target;  // Interstitial*, or NativeLoader* (the rewarded video is unique)
    int framesLeft;
  };
  struct QueuedEvent {
    void* target;  // the interstitial it belongs to, or nullptr
    std::function<void()> raise;
  };
  void Request(Kind kind, void* target);
  void Forget(void* target);
  void Complete(const Pending& p);
  void ShowScreen(Kind kind);
  std::size_t NextCreative();
  AdScreen* EnsureScreen();

  friend class AdScreen;
  void ScreenGone(AdScreen* screen);

  std::vector<HouseAd> m_houseAds;
  std::unique_ptr<RewardedVideo> m_rewarded;
  std::vector<Pending> m_pending;
  std::deque<QueuedEvent> m_events;
  std::deque<QueuedEvent> m_delivering;
  AdScreen* m_screen = nullptr;
  Interstitial* m_showingInterstitial = nullptr;
  Kind m_showingKind = Kind::Native;
  bool m_showing = false;
  bool m_fill = true;
  bool m_initialized = false;
  float m_interval = DEFAULT_INTERSTITIAL_INTERVAL;
  float m_sinceInterstitial = DEFAULT_INTERSTITIAL_INTERVAL;
  float m_rewardLeft = 0.f;
  std::size_t m_nextCreative = 0;
  int m_showingCreative = -1;
};

}  // namespace Tilora::Engine
