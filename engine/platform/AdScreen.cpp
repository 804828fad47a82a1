/*
 * Shows an ad panel on an overlay canvas and reports back to the provider that runs it. Create
 * builds the node tree and hangs it under the persistent root; Build loads the template and looks
 * its parts up by name. Present then fills in and shows the panel, SetCountdown refreshes it, and
 * Dismiss hides it. Each Update passes the time step to the provider, and a click on the close
 * button goes to the provider too, not straight to Dismiss.
 */
#include "engine/platform/AdScreen.h"

#include "engine/anim/PanelFade.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/AdsSdkOffline.h"
#include "engine/platform/Application.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace Tilora::Engine {

namespace {
// Below the toast (order 0 of the same layer), above every scene's UI and popups.
constexpr int kSortingOrder = -10;

// Depth-first with the node itself tested first, so the earliest match in tree order wins.
Node* FindNamed(Node* n, const std::string& name) {
  if (n->name() == name) return n;
  for (auto& c : n->children())
    if (Node* f = FindNamed(c.get(), name)) return f;
  return nullptr;
}

template <class T>
T* Part(Node* root, const char* name) {
  Node* n = FindNamed(root, name);
  return n ? n->GetComponent<T>() : nullptr;
}

void SetLabel(Text* t, const std::string& s) {
  if (t) t->SetText(s);
}
}  // namespace

AdScreen* AdScreen::Create(AdsSdkOffline* provider) {
  auto root = std::make_unique<Node>(NODE_NAME);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingLayer = "Overlay";
  canvas->sortingOrder = kSortingOrder;
  auto* screen = root->AddComponent<AdScreen>();
  screen->m_provider = provider;
  // Needs the node and its canvas in place, as the panel is instantiated under node().
  screen->Build();
  // The tree takes ownership here; the pointer returned to the caller does not own the screen.
  SceneManager::PersistentRoot()->AddChild(std::move(root));
  return screen;
}

void AdScreen::Build() {
  m_panel = Template::Load(TEMPLATE)->Instantiate(node());
  m_close = Part<Button>(m_panel, CLOSE_BUTTON);
  // The close button is the one part that must exist. Other parts may be null, and the code using
  // them checks for that.
  if (!m_close) throw std::runtime_error(std::string(TEMPLATE) + " has no button \"" + CLOSE_BUTTON + "\"");
  m_close->AddListener([this] {
    if (m_provider) m_provider->CloseScreen();
  });
  m_headline = Part<Text>(m_panel, "txtHeadline");
  m_tagline = Part<Text>(m_panel, "txtTagline");
  m_advertiser = Part<Text>(m_panel, "txtAdvertiser");
  m_callToAction = Part<Text>(m_panel, "txtCallToAction");
  m_kind = Part<Text>(m_panel, "txtKind");
  m_icon = Part<Image>(m_panel, "imgIcon");
  m_reward = FindNamed(m_panel, "groupReward");
  m_countdown = Part<Text>(m_panel, "txtCountdown");
  m_rewardState = Part<Text>(m_panel, "txtRewardState");
  m_progress = Part<Image>(m_panel, "imgProgress");
  m_done = FindNamed(m_panel, "imgDone");
  m_panel->SetActive(false);
}

void AdScreen::Present(const std::string& headline, const std::string& tagline, const std::string& advertiser,
                       const std::string& callToAction, const std::string& iconSprite, bool rewarded) {
  SetLabel(m_headline, headline);
  SetLabel(m_tagline, tagline);
  SetLabel(m_advertiser, advertiser);
  SetLabel(m_callToAction, callToAction);
  SetLabel(m_kind, rewarded ? "Rewarded video" : "Ad");
  if (m_reward) m_reward->SetActive(rewarded);
  // Forgets the last count, so the first SetCountdown of this ad writes its labels even if the
  // number is the same as before.
  m_shownSeconds = -1;
  PanelFade::Show(m_panel);
  // The art last: should it fail to load, the screen is up with its close button all the same.
  if (m_icon && !iconSprite.empty()) m_icon->SetSprite(Sprite::Load(iconSprite));
}

void AdScreen::SetCountdown(float left, float total) {
  // The bar moves on every call, ahead of the early return: 3 s left of 5 fills 0.4. A total of
  // zero shows it full.
  if (m_progress) m_progress->SetFillAmount(total > 0.f ? 1.f - left / total : 1.f);
  // Rounds up, so 4.2 s reads 5. The small offset stops float noise such as 5.00005 from showing
  // 6.
  const int seconds = static_cast<int>(std::ceil(left - 1e-4f));
  if (seconds == m_shownSeconds) return;
  m_shownSeconds = seconds;
  if (m_done) m_done->SetActive(seconds <= 0);
  if (seconds > 0) {
    SetLabel(m_countdown, std::to_string(seconds));
    SetLabel(m_rewardState, "Reward in " + std::to_string(seconds) + " s");
  } else {
    SetLabel(m_countdown, "");
    SetLabel(m_rewardState, "Reward earned!");
  }
}

void AdScreen::Dismiss() {
  if (m_panel) PanelFade::Hide(m_panel);
}


void AdScreen::Update() {
  if (m_provider) m_provider->Tick(Time::unscaledDeltaTime(), Application::isPaused());
}

bool AdScreen::Scheduled() const { return m_provider && m_provider->Busy(); }

void AdScreen::OnDestroy() {
  // The provider is told before the pointer is cleared; after that Update does nothing and
  // Scheduled returns false.
  if (m_provider) m_provider->ScreenGone(this);
  m_provider = nullptr;
}

}  // namespace Tilora::Engine
