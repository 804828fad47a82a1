/*
 * Shows a native ad on a canvas that outlives scene changes and is visible on the home scene.
 * AddTo builds the node tree, Awake finds the parts by name, and Start hides the panel and
 * requests an ad. When the ad arrives, its texts and pictures are copied into those parts and the
 * panel fades in. Separately, LateUpdate switches the surrounding frame with the active scene, so
 * an ad may arrive while the frame is hidden.
 */
#include "game/ads/CanvasNativeAds.h"

#include "engine/anim/PanelFade.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/Const.h"
#include "game/common/GameConfig.h"
#include "game/common/TransformUtils.h"

using namespace Tilora::Engine;
using Tilora::Game::Utils::TransformUtils;

CanvasNativeAds::~CanvasNativeAds() {
  if (instance == this) instance = nullptr;
}

void CanvasNativeAds::Awake() {
  if (instance && instance != this) {
    // Start tests this flag, so a copy that still reaches Start does not initialise the SDK or
    // request a second ad.
    isCopy = true;
    node()->Destroy();
    return;
  }
  instance = this;
  frame = node()->FindChild("frame");
  // Parts that are not found stay null, and the later steps skip them one by one, so a template
  // lacking a label still shows the rest.
  if (frame) {
    panelNativeAd = frame->FindChild("PanelNativeAd");
    if (panelNativeAd) {
      adIcon = TransformUtils::GetImageRecursive(panelNativeAd, "imgAdIcon");
      adChoise = TransformUtils::GetImageRecursive(panelNativeAd, "imgAdChoices");
      txtAdHeadLine = TransformUtils::GetTextRecursive(panelNativeAd, "txtAdHeadLine");
      txtAdAdvertiser = TransformUtils::GetTextRecursive(panelNativeAd, "txtAdAdvertiser");
      txtCallToAction = TransformUtils::GetTextRecursive(panelNativeAd, "txtCallToAction");
      ColliderNativeAd = TransformUtils::GetTransformRecursive(panelNativeAd, "ColliderNativeAd");
    }
  }
  // The clickable headline lies inside this object, so it survives with it.
  SceneManager::DontDestroyOnLoad(node());
}

void CanvasNativeAds::Start() {
  if (isCopy) return;
  AdsSdk::Instance().Initialize(GameConfig::APP_ID_ADS_ANDROID());
  // The empty panel stays hidden until an ad has filled it.
  if (panelNativeAd) panelNativeAd->SetActive(false);
  RequestNative();
}

void CanvasNativeAds::LateUpdate() {
  if (!frame) return;
  const bool home = SceneManager::ActiveSceneName() == Tilora::Game::Common::Const::SCENE_HOME;
  // The child frame is switched rather than this node, which stays active and can bring the frame
  // back. Comparing first avoids a SetActive call on frames where nothing changes.
  if (frame->activeSelf() != home) frame->SetActive(home);
}

void CanvasNativeAds::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void CanvasNativeAds::RequestNative() {
  adLoader = AdsSdk::Instance().CreateNativeLoader(GameConfig::NATIVE_ADS_UNIT_ANDROID());
  // Subscribed before LoadAd, so an ad delivered during that call is not missed.
  adLoader->OnUnifiedNativeAdLoaded.Subscribe([this](std::shared_ptr<AdsSdk::UnifiedNativeAd> ad) { OnNativeAdsLoaded(std::move(ad)); });
  adLoader->LoadAd(AdsSdk::AdRequest{});
}

void CanvasNativeAds::OnNativeAdsLoaded(std::shared_ptr<AdsSdk::UnifiedNativeAd> ad) {
  nativeAds = std::move(ad);
  // Marks an ad as waiting to be shown; onShowNativeAd clears the mark, so calling it again
  // without a new ad does nothing.
  isNativeLoaded = true;
  onShowNativeAd();
}

void CanvasNativeAds::onShowNativeAd() {
  if (!isNativeLoaded || !nativeAds) return;
  isNativeLoaded = false;
  if (adIcon) adIcon->SetSprite(nativeAds->GetIconTexture());
  if (adChoise) adChoise->SetSprite(nativeAds->GetAdChoicesLogoTexture());
  if (txtAdHeadLine) txtAdHeadLine->SetText(nativeAds->GetHeadlineText());
  if (txtAdAdvertiser) txtAdAdvertiser->SetText(nativeAds->GetAdvertiserText());
  if (txtCallToAction) txtCallToAction->SetText(nativeAds->GetCallToActionText());
  if (ColliderNativeAd) nativeAds->RegisterHeadlineTextGameObject(ColliderNativeAd);
  // Comes last, so the fade starts with the new ad's content already in place.
  if (panelNativeAd) PanelFade::Show(panelNativeAd);
}

void CanvasNativeAds::AddTo(Scene& scene) {
  Node* root = scene.CreateNode(NODE_NAME);
  root->SetActive(false);  // parts first, then the notices
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = -1;  // under the home screen's own canvas, so its popups cover the ad
  Node* frame = scene.CreateNode("frame", root);
  // Stretching gives the frame the canvas's size, so the template is laid out against the full
  // view.
  frame->AddComponent<RectTransform>()->stretch = true;
  Template::Load(TEMPLATE)->Instantiate(frame);
  // Added after the template because Awake searches for "frame" and the panel's parts, which must
  // exist by the time the root is switched on.
  root->AddComponent<CanvasNativeAds>();
  root->SetActive(true);
}
