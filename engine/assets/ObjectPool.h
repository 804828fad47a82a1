// Reusable copies of templates: preload, spawn (reusing a taken-back copy as it was left,
// switched on again), take back (switched off), forget all.
#pragma once

#include "engine/assets/Template.h"
#include "engine/core/Math.h"

namespace Tilora::Engine {

class ObjectPool {
 public:
  // Prepares `count` switched-off copies (under `parent`, else the scene root).
  static void Preload(const Template::Ptr& t, int count, Node* parent = nullptr);
  // A copy at a world position and rotation: a free one switched on again, or a new one.
  static Node* Spawn(const Template::Ptr& t, Vec3 position, float rotation = 0.f, Node* parent = nullptr);
  // Takes a spawned copy back (switched off). Nodes that no pool knows are destroyed.
  static void Despawn(Node* node);
  static bool IsSpawned(const Node* node);
  // A destroyed copy leaves its pool (the engine calls this for every destroyed node).
  static void Forget(const Node* node);
  static void ForgetAll();
  static int FreeCount(const Template::Ptr& t);
};

}  // namespace Tilora::Engine
