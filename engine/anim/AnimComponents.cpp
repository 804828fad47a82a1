/*
 * Ties the template type names "Animator" and "ParticleSystem" to their component classes, through
 * one call to RegisterAnimComponents.
 */
#include "engine/anim/AnimComponents.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/assets/ComponentRegistry.h"

namespace Tilora::Engine {

void RegisterAnimComponents() {
  ComponentRegistry::Register<Animator>("Animator");
  ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
}

}  // namespace Tilora::Engine
