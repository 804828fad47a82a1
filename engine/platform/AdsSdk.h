// The mobile ads SDK as the game uses it: initialise, interstitials, the shared rewarded video and
// native ads. A provider implements it: on the desktop the offline house-ads one (AdsSdkOffline),
// on a phone the real SDK. Events are raised from the provider's own tick, never from inside the
// call that asked for something, as a real SDK's arrive from its own thread.
#pragma once

#include "engine/render/Sprite.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Tilora::Engine {

class Node;

class AdsSdk {
 public:
  // An SDK event: handlers subscribe, get an id, and unsubscribe with it. A handler may
  // unsubscribe (itself or another) while the event is being raised.
  template <class... Args>
  class Event {
   public:
    using Handler = std::function<void(Args...)>;
    int Subscribe(Handler h) {
      m_handlers.emplace(++m_next, std::move(h));
      return m_next;
    }
    void Unsubscribe(int id) { m_handlers.erase(id); }
    void Clear() { m_handlers.clear(); }
    bool empty() const { return m_handlers.empty(); }
    void Raise(Args... args) const {
      auto copy = m_handlers;
      for (auto& [id, h] : copy)
        if (m_handlers.count(id)) h(args...);
    }

   private:
    std::map<int, Handler> m_handlers;
    int m_next = 0;
  };

  // A request with no options (no targeting, no keywords).
  struct AdRequest {};

  struct Reward {
    std::string type;
    double amount = 0;
  };

  // A full-screen ad shown between screens.
  class InterstitialAd {
   public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    // Shows the loaded ad (nothing when none is loaded).
    virtual void Show() = 0;
    Event<> OnAdLoaded;
    Event<> OnAdFailedToLoad;
    Event<> OnAdClosed;
  };

  // The one rewarded video the SDK shares between all its users.
  class RewardBasedVideoAd {
   public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void LoadAd(const AdRequest& request, const std::string& unitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    Event<> OnAdLoaded;
    Event<const std::string&> OnAdFailedToLoad;
    Event<const Reward&> OnAdRewarded;
    Event<> OnAdClosed;
  };

  // A loaded native ad: texts and images the app lays out itself.
  class UnifiedNativeAd {
   public:
    virtual ~UnifiedNativeAd() = default;
    virtual std::string GetHeadlineText() const = 0;
    virtual std::string GetCallToActionText() const = 0;
    virtual std::string GetAdvertiserText() const = 0;
    virtual Sprite::Ptr GetIconTexture() const = 0;
    virtual Sprite::Ptr GetAdChoicesLogoTexture() const = 0;
    // Makes `node` (it needs a collider or a UI graphic) the ad's clickable headline; false when
    // it cannot take clicks.
    virtual bool RegisterHeadlineTextGameObject(Node* node) = 0;
  };

  // Loads native ads of the unified format for one unit id.
  class AdLoader {
   public:
    virtual ~AdLoader() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    Event<std::shared_ptr<UnifiedNativeAd>> OnUnifiedNativeAdLoaded;
    Event<> OnAdFailedToLoad;
  };

  virtual ~AdsSdk() = default;

  // The provider in use: the offline house-ads one unless another was installed.
  static AdsSdk& Instance();
  // Puts `provider` in place of the current one (a platform build at boot).
  static void Install(std::unique_ptr<AdsSdk> provider);

  virtual void Initialize(const std::string& appId) = 0;
  virtual bool IsInitialized() const = 0;
  virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
  virtual RewardBasedVideoAd& RewardBasedVideo() = 0;
  virtual std::unique_ptr<AdLoader> CreateNativeLoader(const std::string& unitId) = 0;
  // The kind of full-screen ad on screen now ("interstitial", "rewarded"), or "" for none.
  virtual std::string ShowingKind() const = 0;
  // Whether an ad asked for now needs the network: a provider whose ads come over it does,
  // unless it says otherwise.
  virtual bool NeedsNetwork() const { return true; }
};

}  // namespace Tilora::Engine
