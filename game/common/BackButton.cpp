/*
 * Searches one list of reachable buttons name by name, so a btnClose anywhere in it wins over a
 * btnCancel or btnHome listed earlier.
 */
#include "game/common/BackButton.h"

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusNavigator.h"

namespace Tilora::Game::Common {

bool BackButton::Press() {
  auto reachable = Engine::FocusNavigator::Reachable();
  for (const char* name : {"btnClose", "btnCancel", "btnHome"})
    for (Engine::Button* b : reachable)
      if (b->node()->name() == name) {
        b->Invoke();
        return true;
      }
  return false;
}

}  // namespace Tilora::Game::Common
