/*
 * Keeps an interstitial and a rewarded video loading ahead of need, and relays the rewarded
 * video's outcome to a listener. The constructor subscribes before it starts the loads, and
 * closing either ad starts the next load. Reward and close events look up the current listener,
 * then start a routine on the ads object to call it.
 */
#include "game/ads/Admob.h"

#include "game/ads/AdManager.h"
#include "game/common/GameConfig.h"

namespace Tilora::Game::Ads {

using Engine::AdsSdk;

Admob::Admob(AdManager* adManager_) : adManager(adManager_), keyListener(DEFAULT_KEY) {
  AdsSdk& sdk = AdsSdk::Instance();
  interstitial = sdk.CreateInterstitial(GameConfig::INTERSTITIAL_UNIT_ANDROID());
  rewardBasedVideo = &sdk.RewardBasedVideo();
  // This subscription's id is not kept, since the wrapper owns the interstitial; the rewarded
  // video is shared, so its three ids are stored for the destructor.
  interstitial->OnAdClosed.Subscribe([this] { HandleInterstitialClosed(); });
  onFailed = rewardBasedVideo->OnAdFailedToLoad.Subscribe([this](const std::string& m) { HandleRewardedAdFailedToLoad(m); });
  onRewarded = rewardBasedVideo->OnAdRewarded.Subscribe([this](const AdsSdk::Reward& r) { HandleUserEarnedReward(r); });
  onClosed = rewardBasedVideo->OnAdClosed.Subscribe([this] { HandleRewardedAdClosed(); });
  LoadInterstitialAd();
  LoadRewardedAd();
}

Admob::~Admob() {
  // The handlers capture this wrapper, so they must be gone before the shared video raises another
  // event.
  rewardBasedVideo->OnAdFailedToLoad.Unsubscribe(onFailed);
  rewardBasedVideo->OnAdRewarded.Unsubscribe(onRewarded);
  rewardBasedVideo->OnAdClosed.Unsubscribe(onClosed);
}

void Admob::RegisterAdmobListener(const std::string& key, IAdInterface* listener) {
  listenerContainer.erase(key);
  keyListener = key;
  listenerContainer[key] = listener;
}

// Removing the current key's listener means later events find nobody and are dropped until a
// listener is registered under that key or a new one.
void Admob::unregisterAdmobListener(const std::string& key) { listenerContainer.erase(key); }

Admob::IAdInterface* Admob::Listener(const std::string& key) const {
  // Uses find because operator[] would insert a null entry for an unknown key.
  auto it = listenerContainer.find(key);
  return it == listenerContainer.end() ? nullptr : it->second;
}

void Admob::ShowInterstitial() {
  if (interstitial->IsLoaded()) interstitial->Show();
  else LoadInterstitialAd();
}

bool Admob::ShowRewardedAd() {
  if (rewardBasedVideo->IsLoaded()) {
    rewardBasedVideo->Show();
    return true;
  }
  // The video does not appear by itself once this load finishes; the caller has to ask again.
  LoadRewardedAd();
  return false;
}

void Admob::LoadInterstitialAd() { interstitial->LoadAd(AdsSdk::AdRequest{}); }

void Admob::LoadRewardedAd() { rewardBasedVideo->LoadAd(AdsSdk::AdRequest{}, GameConfig::REWARDED_VIDEO_UNIT_ANDROID()); }

void Admob::HandleInterstitialClosed() { LoadInterstitialAd(); }

void Admob::HandleRewardedAdFailedToLoad(const std::string& /*message*/) {
  // Not retried here: the next ShowRewardedAd starts a new load.
}

void Admob::HandleUserEarnedReward(const AdsSdk::Reward& /*reward*/) {
  // The listener is chosen when the event arrives and travels as a plain pointer, so it must stay
  // alive until the routine has called it.
  if (IAdInterface* listener = Listener(keyListener)) adManager->StartRoutine(CallbackToMainThread(listener));
}

void Admob::HandleRewardedAdClosed() {
  // The reload comes first and does not depend on a listener being registered.
  LoadRewardedAd();
  if (IAdInterface* listener = Listener(keyListener)) adManager->StartRoutine(CallbackToMainThreadOnAdClosed(listener));
}

Engine::Routine Admob::CallbackToMainThread(IAdInterface* listener) {
  listener->onRewardedVideo();
  // This co_await also makes the function a coroutine, which it must be to return a Routine
  // without a return statement.
  co_await Engine::NextFrame();
}

Engine::Routine Admob::CallbackToMainThreadOnAdClosed(IAdInterface* listener) {
  listener->onAdClosed();
  co_await Engine::NextFrame();
}

}  // namespace Tilora::Game::Ads
