// The native ad panel of the home screen: one per process, kept across scene loads (a later copy
// brought by a scene destroys itself). At its start it initialises the ads SDK and asks for one
// native ad, which fills the panel's icon, texts and clickable headline; the panel then stays up
// with that ad, drawn only while the home screen is on.
#pragma once

#include "engine/core/Component.h"
#include "engine/platform/AdsSdk.h"

#include <memory>

namespace Tilora::Engine {
class Image;
class Node;
class Scene;
class Text;
}  // namespace Tilora::Engine

class CanvasNativeAds : public Tilora::Engine::Component {
 public:
  static constexpr const char* NODE_NAME = "CanvasNativeAds";
  static constexpr const char* TEMPLATE = "Ads/PanelNativeAd";

  ~CanvasNativeAds() override;

  static CanvasNativeAds* Instance() { return instance; }

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  void RequestNative();
  void OnNativeAdsLoaded(std::shared_ptr<Tilora::Engine::AdsSdk::UnifiedNativeAd> ad);
  // Puts a freshly loaded ad into the panel and shows it; nothing when no new ad waits.
  void onShowNativeAd();

  Tilora::Engine::Node* PanelNativeAd() const { return panelNativeAd; }
  bool IsNativeLoaded() const { return isNativeLoaded; }
  const std::shared_ptr<Tilora::Engine::AdsSdk::UnifiedNativeAd>& NativeAds() const { return nativeAds; }

  // Adds a "CanvasNativeAds" object (its own canvas and the panel) to a scene being built.
  static void AddTo(Tilora::Engine::Scene& scene);

 private:
  static inline CanvasNativeAds* instance = nullptr;
  std::shared_ptr<Tilora::Engine::AdsSdk::UnifiedNativeAd> nativeAds;
  std::unique_ptr<Tilora::Engine::AdsSdk::AdLoader> adLoader;
  bool isNativeLoaded = false;
  // Shown only in the home scene; panelNativeAd sits inside it.
  Tilora::Engine::Node* frame = nullptr;
  Tilora::Engine::Node* panelNativeAd = nullptr;
  Tilora::Engine::Image* adIcon = nullptr;
  Tilora::Engine::Image* adChoise = nullptr;
  Tilora::Engine::Text* txtAdHeadLine = nullptr;
  Tilora::Engine::Text* txtAdAdvertiser = nullptr;
  Tilora::Engine::Text* txtCallToAction = nullptr;
  Tilora::Engine::Node* ColliderNativeAd = nullptr;
  bool isCopy = false;
};
