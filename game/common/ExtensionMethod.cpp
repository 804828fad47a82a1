/*
 * Clears the button's listeners before adding the new one; a null button is ignored.
 */
#include "game/common/ExtensionMethod.h"

#include "engine/ui/Button.h"

void ExtensionMethod::SetAction(Tilora::Engine::Button* button, std::function<void()> action) {
  if (!button) return;
  button->RemoveAllListeners();
  button->AddListener(std::move(action));
}
