// Registers the engine's own component types with the template registry.
#pragma once

namespace Tilora::Engine {
void RegisterBuiltinComponents();
}
