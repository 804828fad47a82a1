// Registers the animation components ("Animator", "ParticleSystem") with the template registry.
#pragma once

namespace Tilora::Engine {
void RegisterAnimComponents();
}
