/*
 * Ties the name "BoxCollider2D" to its class in the component registry when called.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/BoxCollider2D.h"

namespace Tilora::Engine {

void RegisterPhysicsComponents() { ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D"); }

}  // namespace Tilora::Engine
