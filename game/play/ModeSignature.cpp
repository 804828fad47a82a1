#include "game/play/ModeSignature.h"

#include "engine/core/Node.h"
#include "engine/render/SpriteRenderer.h"

#include <memory>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;

namespace {
// The accent light's width against the board's.
constexpr float kGlowReach = 1.9f;

SpriteRenderer* AddPart(Node* grid, const char* name, const std::string& sprite, const char* layer, int order) {
  Node* part = grid->AddChild(std::make_unique<Node>(name));
  auto* sr = part->AddComponent<SpriteRenderer>();
  sr->SetSprite(Sprite::Load(sprite));
  sr->SetSortingLayerName(layer);
  sr->SetSortingOrder(order);
  return sr;
}
}  // namespace

std::vector<std::string> ModeSignature::Art(const std::string& modeName) {
  return {"Ui/ModeFrame" + modeName, "Ui/ModeGlow" + modeName};
}

void ModeSignature::Add(Node* grid, const std::string& modeName) {
  auto* panel = grid ? grid->GetComponent<SpriteRenderer>() : nullptr;
  if (!panel || !panel->sprite()) return;
  const std::vector<std::string> art = Art(modeName);
  // Drawn at the panel's own scale, on the panel's layer over it: its ring lies outside the cells.
  AddPart(grid, "modeFrame", art[0], "Default", 2);
  // Over the backdrop, under everything else.
  SpriteRenderer* glow = AddPart(grid, "modeGlow", art[1], "Background", 1);
  const float k = panel->sprite()->size().x * kGlowReach / glow->sprite()->size().x;
  glow->node()->SetLocalScale({k, k, 1.f});
}

}  // namespace Tilora::Game::Play
