// Registers the physics module's component type ("BoxCollider2D") with the template registry.
#pragma once

namespace Tilora::Engine {
void RegisterPhysicsComponents();
}
