// The game's wrapper around the ads SDK's interstitial and shared rewarded video: shows them or,
// when none is loaded, asks for one; reloads them after they close; and hands the rewarded
// video's events to the listener registered most recently, always through a routine run by the
// ads object, so they reach the game on its own frame loop.
#pragma once

#include "engine/core/Routine.h"
#include "engine/platform/AdsSdk.h"

#include <map>
#include <memory>
#include <string>

namespace Tilora::Game::Ads {

class AdManager;

class Admob {
 public:
  // A listener of the rewarded video.
  class IAdInterface {
   public:
    virtual ~IAdInterface() = default;
    // The player earned the reward.
    virtual void onRewardedVideo() = 0;
    // The rewarded video was closed.
    virtual void onAdClosed() = 0;
  };

  static constexpr const char* DEFAULT_KEY = "IAdInterface";

  // Creates the interstitial, takes the shared rewarded video, subscribes to their events and
  // loads both.
  explicit Admob(AdManager* adManager);
  ~Admob();
  Admob(const Admob&) = delete;
  Admob& operator=(const Admob&) = delete;

  // Puts `listener` under `key` (replacing any there) and makes `key` the one events go to.
  void RegisterAdmobListener(const std::string& key, IAdInterface* listener);
  // Removes the listener under `key`; the key events go to stays as it is.
  void unregisterAdmobListener(const std::string& key);

  // Shows the interstitial when one is loaded, otherwise starts loading one.
  void ShowInterstitial();
  // Shows the rewarded video when one is loaded (true), otherwise starts loading one (false).
  bool ShowRewardedAd();
  void LoadInterstitialAd();
  void LoadRewardedAd();

  // SDK events.
  void HandleInterstitialClosed();
  void HandleRewardedAdFailedToLoad(const std::string& message);
  void HandleUserEarnedReward(const Engine::AdsSdk::Reward& reward);
  void HandleRewardedAdClosed();

  // One-shot routines: the first step calls the listener, then one frame passes.
  Engine::Routine CallbackToMainThread(IAdInterface* listener);
  Engine::Routine CallbackToMainThreadOnAdClosed(IAdInterface* listener);

  const std::string& KeyListener() const { return keyListener; }
  // The listener under `key`, or nullptr.
  IAdInterface* Listener(const std::string& key) const;

 private:
  AdManager* adManager;
  std::unique_ptr<Engine::AdsSdk::InterstitialAd> interstitial;
  Engine::AdsSdk::RewardBasedVideoAd* rewardBasedVideo = nullptr;
  std::string keyListener;
  std::map<std::string, IAdInterface*> listenerContainer;
  // Subscriptions to the shared rewarded video, dropped with this wrapper.
  int onFailed = 0, onRewarded = 0, onClosed = 0;
};

}  // namespace Tilora::Game::Ads
