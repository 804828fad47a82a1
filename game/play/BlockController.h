// One grid cell: its check state (empty, ghost of a dragged piece, filled), colour and item, and
// the look that follows them (block sprite, line-preview glow, break effect, item and count).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/common/Block.h"
#include "game/common/Enums.h"

#include <string>
#include <vector>

namespace Tilora::Engine {
class Node;
class SpriteRenderer;
class ParticleSystem;
class Animator;
class Text;
}  // namespace Tilora::Engine

namespace Tilora::Game::Play {

class GridManager;

class BlockController : public Engine::Component {
 public:
  // Finds the cell's parts by name: "sprBlock", "effectVirtualBlock", "itemBlock",
  // "txtCountBlock" (and the optional "glowBlock" of the line preview).
  void Awake() override;
  // The art a cell picks only while it is played (each colour's line glow): the play scene
  // loads it with itself.
  static std::vector<std::string> ArtPickedInPlay();

  Common::BlockState Status() const { return status; }
  void SetStatus(Common::BlockState s) { status = s; }
  Common::Block Id() const { return id; }
  void SetId(Common::Block b) { id = b; }
  Common::BlockColor Color() const { return color; }
  Common::BlockType Type() const { return type; }
  void SetType(Common::BlockType t) { type = t; }
  float RemainingTime() const { return remainingTime; }
  void SetRemainingTime(float t) { remainingTime = t; }
  int CooldownBomb() const { return cooldownBomb; }
  void SetCooldownBomb(int c) { cooldownBomb = c; }

  void SetGridManager(Play::GridManager* grid) { gridMng = grid; }
  // color = c and the block sprite of c.
  void SetBlockColor(Common::BlockColor c);
  // Ghost of a dragged piece: IS_CHECKING, sprite of c, grey.
  void VirtualCheck(Common::BlockColor c);
  // Ghost → filled (white); nothing for any other state.
  void onCheck();
  // Empty: UN_CHECK, no sprite, clear tint.
  void Uncheck();
  // Part of a line the dragged piece would complete: drawn in c, break effect tinted c.
  void onCheckCanDelete(Common::BlockColor c);
  // Back to the cell's own look after a line preview.
  void onReturnCheckedBox();
  // A filled cell breaks (its effect; a rocket flies off, a time item's seconds fly to the bar);
  // true when it launched a rocket.
  bool DeleteBox();

  // Items.
  void EnableRocketItem();
  void EnableTimeItem(float time);
  // The seconds the game's clock has left a time item.
  void ShowTimeItem(float time);
  void EnableBombItem(int cooldown);
  void EnableEffectBoom();
  // A bomb one move nearer, `cooldown` moves left: its count and shake; at zero it blasts.
  void CountDownBombItem(int cooldown);
  void DisableItem(bool desapwnBombFX);

  // Parts, for tests and the driver.
  Engine::SpriteRenderer* SprBlock() const { return sprBlock; }
  Engine::SpriteRenderer* SprItem() const { return sprItem; }
  Engine::Node* EffectVirtualBlock() const { return effectVirtualBlock; }
  Engine::ParticleSystem* BrokenFx() const { return brokenFx; }
  Engine::Node* GlowBlock() const { return glowBlock; }
  Engine::Text* TxtCount() const { return txtCount; }

 private:
  void SetGlow(bool on, Common::BlockColor c);
  void SetCountText(const std::string& s);
  // The count's look for the cell's item: a bomb's moves large on its body, white, then red and
  // pulsing from 3 moves left (faster as it nears zero); anything else as the template has it.
  void ShowCountLook();

  Common::BlockState status = Common::BlockState::UN_CHECK;
  Play::GridManager* gridMng = nullptr;
  Common::Block id;
  Common::BlockColor color = Common::BlockColor::YELLOW;
  Common::BlockType type = Common::BlockType::NONE;
  Engine::SpriteRenderer* sprBlock = nullptr;
  Engine::Node* effectVirtualBlock = nullptr;
  // The break effect's particle systems (the main one and its children), tinted together.
  Engine::ParticleSystem* brokenFx = nullptr;
  Engine::SpriteRenderer* sprItem = nullptr;
  Engine::Animator* animatorItem = nullptr;
  Engine::Node* effectBomb = nullptr;
  Engine::ParticleSystem* effectWire = nullptr;
  Engine::ParticleSystem* effectLight = nullptr;
  Engine::ParticleSystem* effectBlast = nullptr;
  Engine::Text* txtCount = nullptr;
  // The count's holder (placed and pulsed) and the template's look of the count.
  Engine::Node* countBlock = nullptr;
  Engine::Animator* animatorCount = nullptr;
  Engine::Vec3 countRestPosition{};
  float countRestSize = 0.f;
  Engine::Color countRestColor{1, 1, 1, 1}, countRestOutline{};
  Engine::Node* glowBlock = nullptr;
  float remainingTime = 0.f;
  int cooldownBomb = 0;
  // The break effect already carries the colour of the line preview that will clear the cell.
  bool fxTinted = false;
};

}  // namespace Tilora::Game::Play
