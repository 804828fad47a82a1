/*
 * Connects three component types and the sprite prefetcher to the template system; a sprite the
 * prefetch cannot read or draw is skipped there and raises its error in Sprite::Load.
 */
#include "engine/render/RenderComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/CoverView.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace Tilora::Engine {

void RegisterRenderComponents() {
  ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<CoverView>("CoverView");
  Template::PrefetchSpritesWith(Sprite::Prefetch);
}

}  // namespace Tilora::Engine
