/*
 * Serves house ads through the SDK interface and steps all of its work from one clock. LoadAd
 * calls go through Request into m_pending. Tick counts them down, and Complete sets the loaded
 * flag and raises the result. Show draws a creative on the shared AdScreen, and CloseScreen queues
 * the closing events for a later Tick. The ad objects hold a raw pointer to their provider, so the
 * provider must outlive them, and their destructors call Forget to drop whatever still names them.
 */
#include "engine/platform/AdsSdkOffline.h"

#include "engine/assets/Settings.h"
#include "engine/core/Node.h"
#include "engine/platform/AdScreen.h"
#include "engine/render/AssetReach.h"
#include "engine/ui/Button.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace Tilora::Engine {

class AdsSdkOffline::Interstitial : public InterstitialAd {
 public:
  // The destructor calls through this pointer, so the provider has to be alive when the ad is
  // destroyed.
  explicit Interstitial(AdsSdkOffline* owner) : m_owner(owner) {}
  ~Interstitial() override { m_owner->Forget(this); }
  void LoadAd(const AdRequest&) override {
    // An ad that is already loaded asks for nothing, so no second OnAdLoaded follows.
    if (!m_loaded) m_owner->Request(Kind::Interstitial, this);
  }
  bool IsLoaded() const override { return m_loaded; }
  void Show() override {
    // The showing test comes before the flag is cleared, so an ad refused because another is up
    // stays loaded and can be shown later.
    if (!m_loaded || m_owner->m_showing) return;
    m_loaded = false;
    // Remembered so that CloseScreen knows which ad's OnAdClosed to raise.
    m_owner->m_showingInterstitial = this;
    m_owner->ShowScreen(Kind::Interstitial);
  }
  bool m_loaded = false;

 private:
  AdsSdkOffline* m_owner;
};

class AdsSdkOffline::RewardedVideo : public RewardBasedVideoAd {
 public:
  explicit RewardedVideo(AdsSdkOffline* owner) : m_owner(owner) {}
  void LoadAd(const AdRequest&, const std::string& /*unitId*/) override {
    if (!m_loaded) m_owner->Request(Kind::Rewarded, this);
  }
  bool IsLoaded() const override { return m_loaded; }
  void Show() override {
    if (!m_loaded || m_owner->m_showing) return;
    m_loaded = false;
    m_owner->ShowScreen(Kind::Rewarded);
  }
  bool m_loaded = false;

 private:
  AdsSdkOffline* m_owner;
};

class AdsSdkOffline::NativeAd : public UnifiedNativeAd {
 public:
  // Holds its own copy of the creative, so a later SetHouseAds leaves ads already handed out
  // unchanged.
  explicit NativeAd(HouseAd ad) : m_ad(std::move(ad)) {}
  std::string GetHeadlineText() const override { return m_ad.headline; }
  std::string GetCallToActionText() const override { return m_ad.callToAction; }
  std::string GetAdvertiserText() const override { return m_ad.advertiser; }
  Sprite::Ptr GetIconTexture() const override {
    return m_ad.iconSprite.empty() ? nullptr : Sprite::Load(m_ad.iconSprite);
  }
  Sprite::Ptr GetAdChoicesLogoTexture() const override { return Sprite::Load(ADCHOICES_SPRITE); }
  bool RegisterHeadlineTextGameObject(Node* node) override {
    // Only a node with a Button component is accepted here. Null or any other node gives false.
    Button* b = node ? node->GetComponent<Button>() : nullptr;
    if (!b) return false;
    // Clearing first means a button reused for the next native ad runs only the newest ad's click.
    b->RemoveAllListeners();
    // The listener captures a copy of the callback and not `this`, so it keeps working after the
    // ad object is gone.
    auto click = m_ad.onClick;
    b->AddListener([click] {
      if (click) click();
    });
    return true;
  }
  static constexpr const char* ADCHOICES_SPRITE = "Ads/AdChoices";

 private:
  HouseAd m_ad;
};

class AdsSdkOffline::NativeLoader : public AdLoader {
 public:
  explicit NativeLoader(AdsSdkOffline* owner) : m_owner(owner) {}
  ~NativeLoader() override { m_owner->Forget(this); }
  // Loaders keep no loaded flag: once one load completes, another call starts a new one. Calls
  // made while one is pending collapse into it.
  void LoadAd(const AdRequest&) override { m_owner->Request(Kind::Native, this); }

 private:
  AdsSdkOffline* m_owner;
};

// Reset writes to m_rewarded, so the video has to exist before the body runs.
AdsSdkOffline::AdsSdkOffline() : m_rewarded(std::make_unique<RewardedVideo>(this)) { Reset(); }

AdsSdkOffline::~AdsSdkOffline() {
  // The screen is a node with its own lifetime, so its pointer back to this provider is cleared
  // here.
  if (m_screen) m_screen->m_provider = nullptr;
}

AdsSdkOffline* AdsSdkOffline::Current() { return dynamic_cast<AdsSdkOffline*>(&AdsSdk::Instance()); }

void AdsSdkOffline::SetHouseAds(std::vector<HouseAd> ads) {
  m_houseAds = std::move(ads);
  // The rotation restarts at the first creative of the new list.
  m_nextCreative = 0;
  // An ad shows in whatever scene asks for it: its art is checked when any scene loads.
  std::vector<std::string> art{NativeAd::ADCHOICES_SPRITE};
  for (const HouseAd& ad : m_houseAds)
    if (!ad.iconSprite.empty()) art.push_back(ad.iconSprite);
  AssetReach::SetSprites("AdsSdkOffline", "", std::move(art));
}

void AdsSdkOffline::Initialize(const std::string& /*appId*/) { m_initialized = true; }

std::unique_ptr<AdsSdk::InterstitialAd> AdsSdkOffline::CreateInterstitial(const std::string& /*unitId*/) {
  return std::make_unique<Interstitial>(this);
}

AdsSdk::RewardBasedVideoAd& AdsSdkOffline::RewardBasedVideo() { return *m_rewarded; }

std::unique_ptr<AdsSdk::AdLoader> AdsSdkOffline::CreateNativeLoader(const std::string& /*unitId*/) {
  return std::make_unique<NativeLoader>(this);
}

std::string AdsSdkOffline::ShowingKind() const {
  // m_showingKind keeps its last value after a close, so it means something only while m_showing
  // is set.
  if (!m_showing) return "";
  return m_showingKind == Kind::Rewarded ? KIND_REWARDED : KIND_INTERSTITIAL;
}

bool AdsSdkOffline::RewardedLoading() const {
  for (const Pending& p : m_pending)
    if (p.kind == Kind::Rewarded) return true;
  return false;
}

// `target` must be passed as the exact class that Complete casts back to, since a void pointer
// carries no type. One target has at most one pending load of a kind.
void AdsSdkOffline::Request(Kind kind, void* target) {
  EnsureScreen();  // its Update is the clock that completes the load
  for (const Pending& p : m_pending)
    if (p.kind == kind && p.target == target) return;  // already on its way
  m_pending.push_back({kind, target, LOAD_FRAMES});
}

void AdsSdkOffline::Forget(void* target) {
  // Called from destructors. m_delivering is searched too, because a handler running inside Tick
  // may destroy the target of an event later in the same batch.
  std::erase_if(m_pending, [target](const Pending& p) { return p.target == target; });
  auto same = [target](const QueuedEvent& e) { return e.target == target; };
  std::erase_if(m_events, same);
  std::erase_if(m_delivering, same);
  // If the ad on screen is destroyed, the screen stays up, and closing it then raises no
  // OnAdClosed.
  if (m_showingInterstitial == target) m_showingInterstitial = nullptr;
}

void AdsSdkOffline::Tick(float dt, bool paused) {
  // A paused app (in the background) holds everything: the countdown, events and loads.
  if (paused) return;
  // Grows while an ad is on screen as well, because ShowScreen zeroes it at the moment of showing.
  m_sinceInterstitial += dt;
  if (m_showing && m_showingKind == Kind::Rewarded) {
    m_rewardLeft = std::max(0.f, m_rewardLeft - dt);
    if (m_screen) m_screen->SetCountdown(m_rewardLeft, REWARD_SECONDS);
  }
  // Events queued before this tick; those their handlers cause wait for the next one.
  // (A handler that destroys a later event's target takes that event away with it: Forget.)
  m_delivering.swap(m_events);
  while (!m_delivering.empty()) {
    // Moved out and popped before the call, so Forget can erase from the queue while the handler
    // runs.
    QueuedEvent e = std::move(m_delivering.front());
    m_delivering.pop_front();
    e.raise();
  }
  // Due loads are first moved to a local list. Their handlers may call LoadAd, which appends to
  // m_pending and would invalidate an iterator into it.
  std::vector<Pending> ready;
  for (Pending& p : m_pending)
    if (p.framesLeft > 0) --p.framesLeft;
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    // An interstitial asked for within the interval after the last one is filled once it is over.
    bool capped = it->kind == Kind::Interstitial && m_fill && m_sinceInterstitial < m_interval;
    // With an interval of 120, an interstitial shown at 0 s and another requested at 10 s, the new
    // load reaches 0 frames after 30 ticks but stays pending until 120 s have passed. With filling
    // off there is no cap, so it fails as soon as its frames run out.
    if (it->framesLeft == 0 && !capped) {
      ready.push_back(*it);
      it = m_pending.erase(it);
    } else {
      ++it;
    }
  }
  for (const Pending& p : ready) Complete(p);
}

void AdsSdkOffline::Complete(const Pending& p) {
  switch (p.kind) {
    case Kind::Interstitial: {
      auto* ad = static_cast<Interstitial*>(p.target);
      // The flag is set before the event, so a handler can call Show at once.
      ad->m_loaded = m_fill;
      if (m_fill) ad->OnAdLoaded.Raise();
      else ad->OnAdFailedToLoad.Raise();
      break;
    }
    case Kind::Rewarded:
      m_rewarded->m_loaded = m_fill;
      if (m_fill) m_rewarded->OnAdLoaded.Raise();
      else m_rewarded->OnAdFailedToLoad.Raise("No fill");
      break;
    case Kind::Native: {
      auto* loader = static_cast<NativeLoader*>(p.target);
      // A native load needs a creative to hand over, so an empty list counts as no fill.
      // Full-screen ads are still filled then and show empty texts.
      if (m_fill && !m_houseAds.empty()) loader->OnUnifiedNativeAdLoaded.Raise(std::make_shared<NativeAd>(m_houseAds[NextCreative()]));
      else loader->OnAdFailedToLoad.Raise();
      break;
    }
  }
}

std::size_t AdsSdkOffline::NextCreative() {
  // Native and full-screen ads share this rotation. With 3 creatives it gives 0, 1, 2, then 3 % 3
  // = 0. The max avoids a division by zero on an empty list, but callers must check for that
  // before indexing.
  const std::size_t i = m_nextCreative % std::max<std::size_t>(1, m_houseAds.size());
  m_nextCreative = i + 1;
  return i;
}

void AdsSdkOffline::ShowScreen(Kind kind) {
  AdScreen* screen = EnsureScreen();
  m_showing = true;
  m_showingKind = kind;
  m_showingCreative = -1;
  std::string headline, tagline, advertiser, action, icon;
  if (!m_houseAds.empty()) {
    m_showingCreative = static_cast<int>(NextCreative());
    const HouseAd& ad = m_houseAds[static_cast<std::size_t>(m_showingCreative)];
    headline = ad.headline;
    tagline = ad.tagline;
    advertiser = ad.advertiser;
    action = ad.callToAction;
    icon = ad.iconSprite;
  }
  const bool rewarded = kind == Kind::Rewarded;
  if (kind == Kind::Interstitial) m_sinceInterstitial = 0.f;
  m_rewardLeft = rewarded ? REWARD_SECONDS : 0.f;
  screen->Present(headline, tagline, advertiser, action, icon, rewarded);
  // Puts the full 5 seconds up at once instead of waiting for the next Tick.
  if (rewarded) screen->SetCountdown(m_rewardLeft, REWARD_SECONDS);
}

void AdsSdkOffline::CloseScreen() {
  // A second close finds nothing showing and queues no events.
  if (!m_showing) return;
  m_showing = false;
  m_showingCreative = -1;
  if (m_screen) m_screen->Dismiss();
  if (m_showingKind == Kind::Rewarded) {
    RewardedVideo* video = m_rewarded.get();
    // Tested before m_rewardLeft is zeroed below. Closing after 3 of the 5 seconds leaves 2, so
    // only the closed event is queued. At 0 the reward is queued first and the closed event after
    // it.
    if (m_rewardLeft <= 0.f)
      m_events.push_back({nullptr, [video] { video->OnAdRewarded.Raise(Reward{"continue", 1}); }});
    m_events.push_back({nullptr, [video] { video->OnAdClosed.Raise(); }});
  } else if (Interstitial* ad = m_showingInterstitial) {
    // Tagged with the ad, so Forget removes the event if the ad is destroyed before delivery.
    m_events.push_back({ad, [ad] { ad->OnAdClosed.Raise(); }});
  }
  m_showingInterstitial = nullptr;
  m_rewardLeft = 0.f;
}

AdScreen* AdsSdkOffline::EnsureScreen() {
  if (!m_screen) m_screen = AdScreen::Create(this);
  return m_screen;
}

void AdsSdkOffline::ScreenGone(AdScreen* screen) {
  // A notice from any screen but the current one is ignored. Clearing the pointer lets
  // EnsureScreen create a new one.
  if (m_screen != screen) return;
  m_screen = nullptr;
  m_showing = false;  // a screen torn down (the app shutting down) shows nothing any more
}

void AdsSdkOffline::Reset() {
  m_pending.clear();
  m_events.clear();
  m_delivering.clear();
  m_showing = false;
  m_showingInterstitial = nullptr;
  m_showingCreative = -1;
  m_rewardLeft = 0.f;
  m_fill = true;
  m_initialized = false;
  m_rewarded->m_loaded = false;
  m_interval = DEFAULT_INTERSTITIAL_INTERVAL;
  try {
    m_interval = std::max(0.f, static_cast<float>(Settings::GetNumber(INTERVAL_SETTING, DEFAULT_INTERSTITIAL_INTERVAL)));
  } catch (const std::exception&) {
    // No settings file (engine tests): the default cap.
  }
  // Starting at the full interval lets the first interstitial fill without waiting.
  m_sinceInterstitial = m_interval;
  m_nextCreative = 0;
  // The screen is kept for reuse, and so are the house ads, which are not cleared here.
  if (m_screen) m_screen->Dismiss();
}

}  // namespace Tilora::Engine
