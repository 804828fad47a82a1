// Registers the render module's component types ("SpriteRenderer", "Camera", "CoverView") with
// the template registry, and has templates load the sprites they name as they load.
#pragma once

namespace Tilora::Engine {
void RegisterRenderComponents();
}
