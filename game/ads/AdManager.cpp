/*
 * Keeps one ads object alive across scenes and passes the game's requests for ads to the wrapper
 * it owns. Awake must run before anything is shown, because it creates that wrapper. The object is
 * also the wrapper's listener, so rewarded video events come back to it.
 */
#include "game/ads/AdManager.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/AdsSdkOffline.h"
#include "game/ads/HouseAds.h"

#include <iostream>

namespace Tilora::Game::Ads {

namespace {
void Log(const char* line) { std::clog << line << std::endl; }
}  // namespace

AdManager::AdManager() = default;

AdManager::~AdManager() {
  if (_ads == this) _ads = nullptr;
}

void AdManager::Awake() {
  if (_ads && _ads != this) {
    node()->Destroy();
    // A copy leaves before making a wrapper, so it starts no loads and takes over no events.
    return;
  }
  _ads = this;
  _admob = std::make_unique<Admob>(this);
  // Until this registration the wrapper's event key has no listener, and a reward or close event
  // would be dropped.
  _admob->RegisterAdmobListener(LISTENER_KEY, this);
  Engine::SceneManager::DontDestroyOnLoad(node());
}

void AdManager::OnDestroy() {
  // The check keeps a departing copy from clearing the live instance.
  if (_ads == this) _ads = nullptr;
}

void AdManager::ShowInterstitial() {
  Log("Show Interstitial!!!");
  _admob->ShowInterstitial();
}

void AdManager::ShowInterstitialAfter(Engine::Component* host, float seconds) { host->StartRoutine(InterstitialAfter(seconds)); }

Engine::Routine AdManager::InterstitialAfter(float seconds) {
  co_await Engine::WaitForSeconds(seconds);
  ShowInterstitial();
}

bool AdManager::ShowRewardedAd() {
  Log("Show Rewarded video!!!");
  return _admob->ShowRewardedAd();
}

void AdManager::onRewardedVideo() { Log("got callback from here to reward video"); }

void AdManager::onAdClosed() {}

void AdManager::RegisterHouseAds() {
  if (Engine::AdsSdkOffline* offline = Engine::AdsSdkOffline::Current()) offline->SetHouseAds(HouseAds::All());
}

void AdManager::AddTo(Engine::Scene& scene) { scene.CreateNode(NODE_NAME)->AddComponent<AdManager>(); }

}  // namespace Tilora::Game::Ads
