// The game's ads object: one per process, kept across scene loads (a later copy brought by a scene
// destroys itself). It owns the SDK wrapper, runs the routines that bring the rewarded video's
// events to the game, and is where the game asks for an interstitial or a rewarded video.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/ads/Admob.h"

#include <memory>

namespace Tilora::Engine {
class Scene;
}

namespace Tilora::Game::Ads {

class AdManager : public Engine::Component, public Admob::IAdInterface {
 public:
  static constexpr const char* NODE_NAME = "AdManager";
  static constexpr const char* LISTENER_KEY = "AdManager";

  AdManager();
  ~AdManager() override;

  // The live instance (nullptr before the first scene has made one).
  static AdManager* Instance() { return _ads; }
  Admob* AdmobHandler() const { return _admob.get(); }

  // The first copy becomes the instance, makes the wrapper, listens under "AdManager" and
  // survives scene loads; any later copy destroys itself.
  void Awake() override;
  void OnDestroy() override;

  void ShowInterstitial();
  // ShowInterstitial `seconds` of game time from now, on a routine of `host`: nothing shows if
  // the host goes first (its scene was left).
  void ShowInterstitialAfter(Engine::Component* host, float seconds);
  bool ShowRewardedAd();

  // Admob::IAdInterface.
  void onRewardedVideo() override;
  void onAdClosed() override;

  // Hands the house ads (the game's three modes) to the offline provider; safe to call more
  // than once.
  static void RegisterHouseAds();
  // Adds an "AdManager" object to a scene being built.
  static void AddTo(Engine::Scene& scene);

 private:
  Engine::Routine InterstitialAfter(float seconds);

  static inline AdManager* _ads = nullptr;
  std::unique_ptr<Admob> _admob;
};

}  // namespace Tilora::Game::Ads
