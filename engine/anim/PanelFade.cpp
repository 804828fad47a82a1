/*
 * Drives a panel's "Show" and "Hide" animator states, using its touchable flag to tell an open
 * panel from one on its way out.
 */
#include "engine/anim/PanelFade.h"

#include "engine/anim/Animator.h"
#include "engine/core/Node.h"

namespace Tilora::Engine {

namespace {
Animator* WithState(const Node* panel, const char* state) {
  auto* a = panel->GetComponent<Animator>();
  return a && a->HasState(state) ? a : nullptr;
}
}  // namespace

void PanelFade::Show(Node* panel) {
  panel->SetTouchable(true);
  panel->SetActive(true);
  if (Animator* a = WithState(panel, SHOW)) a->Play(SHOW);
}

void PanelFade::Hide(Node* panel) {
  if (!panel->activeSelf() || !panel->touchable()) return;  // hidden, or on its way
  Animator* a = WithState(panel, HIDE);
  // Under a switched-off parent the clip would not play through to switch the panel off.
  if (!a || !panel->activeInHierarchy()) {
    panel->SetActive(false);
    return;
  }
  panel->SetTouchable(false);
  a->Play(HIDE);
}

bool PanelFade::IsShown(const Node* panel) { return panel->activeInHierarchy() && panel->touchable(); }

}  // namespace Tilora::Engine
