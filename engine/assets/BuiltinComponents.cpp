/*
 * Fills ComponentRegistry with the engine's component types, so that templates can name them in a
 * component's "type" member. It has to run before templates using these names are loaded, because
 * ComponentRegistry::Create throws for a name it does not hold.
 */
#include "engine/assets/BuiltinComponents.h"

#include "engine/anim/AnimComponents.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/CoverView.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Tilora::Engine {

void RegisterBuiltinComponents() {
  // The string is the lookup key, and its case counts.
  ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<CoverView>("CoverView");
  ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
  ComponentRegistry::Register<Canvas>("Canvas");
  ComponentRegistry::Register<RectTransform>("RectTransform");
  ComponentRegistry::Register<Image>("Image");
  ComponentRegistry::Register<Text>("Text");
  ComponentRegistry::Register<Button>("Button");
  RegisterAnimComponents();
}

}  // namespace Tilora::Engine
