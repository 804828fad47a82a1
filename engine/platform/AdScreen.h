// The offline ads provider's full-screen ad screen and its clock: a node that survives scene
// loads, on its own canvas above everything but the toast, built from the template "Ads/AdScreen"
// (its parts found by name; "btnCloseAd" is required). Its Update is the provider's tick.
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace Tilora::Engine {

class AdsSdkOffline;
class Button;
class Image;
class Node;
class Text;

class AdScreen : public Component {
 public:
  static constexpr const char* TEMPLATE = "Ads/AdScreen";
  static constexpr const char* NODE_NAME = "AdsSdk";
  static constexpr const char* CLOSE_BUTTON = "btnCloseAd";

  // A node under the persistent root carrying a new screen for `provider`.
  static AdScreen* Create(AdsSdkOffline* provider);

  // Puts the ad's texts and icon up; a rewarded screen also shows its countdown.
  void Present(const std::string& headline, const std::string& tagline, const std::string& advertiser,
               const std::string& callToAction, const std::string& iconSprite, bool rewarded);
  // The rewarded countdown: `left` of `total` seconds to go (0: the reward is earned).
  void SetCountdown(float left, float total);
  // Fades the screen out; it takes no touch from now on.
  void Dismiss();

  void Update() override;
  // While the provider it clocks has a load on its way, an event to deliver or a screen up.
  bool Scheduled() const override;
  void OnDestroy() override;

 private:
  friend class AdsSdkOffline;
  void Build();
  AdsSdkOffline* m_provider = nullptr;
  Node* m_panel = nullptr;
  Text* m_headline = nullptr;
  Text* m_tagline = nullptr;
  Text* m_advertiser = nullptr;
  Text* m_callToAction = nullptr;
  Text* m_kind = nullptr;
  Image* m_icon = nullptr;
  Node* m_reward = nullptr;
  Text* m_countdown = nullptr;
  Text* m_rewardState = nullptr;
  Image* m_progress = nullptr;
  Node* m_done = nullptr;  // the check mark shown once the reward is earned
  Button* m_close = nullptr;
  int m_shownSeconds = -1;
};

}  // namespace Tilora::Engine
