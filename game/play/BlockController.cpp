/*
 * Moves one grid cell between empty, ghost and filled, and keeps its sprite, glow, item, count and
 * effects in step. VirtualCheck makes a ghost that onCheck fills or Uncheck clears;
 * onCheckCanDelete and onReturnCheckedBox begin and end a line preview, and DeleteBox breaks a
 * filled cell. These calls share status, color, type and fxTinted, so the order in which a method
 * reads and resets them matters. Awake has to run first, since it finds the cell's parts; a part
 * it did not find is skipped while the state still changes.
 */
#include "game/play/BlockController.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/assets/ObjectPool.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/common/TransformUtils.h"
#include "game/play/CameraShake.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PopupManager.h"
#include "game/play/TimebarManager.h"
#include "game/utils/ApplicationUtils.h"
#include "game/rules/Items.h"

#include <cmath>
#include <vector>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;
using Common::BlockColor;
using Common::BlockState;
using Common::BlockType;
using Common::Const;
using Utils::TransformUtils;

namespace {
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kClear{0, 0, 0, 0};
// A bomb's count: centred on the bomb's round body (cell-local), big enough to read at a
// glance, and the danger red once 3 moves or fewer are left.
constexpr Vec3 kBombCountPosition{-0.05f, -0.1f, 0.f};
constexpr float kBombCountSize = 62.f;
constexpr int kBombWarningMoves = 3;
constexpr Color kDanger{1.f, 0x4D / 255.f, 0x5E / 255.f, 1.f};
constexpr const char* kCountPulse = "CountPulse";  // the count holder's animator state

Sprite::Ptr BlockSprite(BlockColor c) {
  PlayManager* play = PlayManager::Instance();
  if (!play) return nullptr;
  auto& sprs = play->DictBlockSprs();
  auto it = sprs.find(c);
  return it == sprs.end() ? nullptr : it->second;
}

Sprite::Ptr ItemSprite(BlockType t) {
  PlayManager* play = PlayManager::Instance();
  if (!play) return nullptr;
  auto& sprs = play->DictBlockItems();
  auto it = sprs.find(t);
  return it == sprs.end() ? nullptr : it->second;
}

// The art is numbered from 1 while colours count from 0, so colour 0 loads "Play/Grid/LineGlow/1".
// ArtPickedInPlay and GlowSprite both build their paths here, so what is listed for loading is
// what is later asked for.
std::string GlowSpritePath(int colour) { return "Play/Grid/LineGlow/" + std::to_string(colour + 1); }

// The line-preview rim of a block colour: one piece of art per colour, drawn untinted.
Sprite::Ptr GlowSprite(BlockColor c) {
  const int i = static_cast<int>(c);
  // A colour outside the block range gets no rim, instead of a path that ArtPickedInPlay does not
  // list.
  if (i < 0 || i >= Common::BLOCK_COLOR_COUNT) return nullptr;
  return Sprite::Load(GlowSpritePath(i));
}

// Gives the break effect (its system and every child system) a start colour.
void TintEffect(Node* effect, Color c) {
  if (!effect) return;
  std::vector<ParticleSystem*> systems;
  effect->GetComponentsInChildren<ParticleSystem>(systems, true);
  for (auto* ps : systems) ps->main().startColor = c;
}

template <class T>
T* PartOf(Node* root, const char* name) {
  Node* n = TransformUtils::GetTransformRecursive(root, name);
  return n ? n->GetComponent<T>() : nullptr;
}
}  // namespace

std::vector<std::string> BlockController::ArtPickedInPlay() {
  std::vector<std::string> paths;
  for (int i = 0; i < Common::BLOCK_COLOR_COUNT; ++i) paths.push_back(GlowSpritePath(i));
  return paths;
}

void BlockController::Awake() {
  Node* root = node();
  sprBlock = PartOf<SpriteRenderer>(root, Const::SPRITE_BLOCK);
  effectVirtualBlock = TransformUtils::GetTransformRecursive(root, Const::EFFECT_VIRTUAL_BLOCK);
  brokenFx = effectVirtualBlock ? effectVirtualBlock->GetComponent<ParticleSystem>() : nullptr;
  if (Node* item = TransformUtils::GetTransformRecursive(root, Const::ITEM_BLOCK)) {
    sprItem = item->GetComponent<SpriteRenderer>();
    animatorItem = item->GetComponent<Animator>();
  }
  txtCount = PartOf<Text>(root, Const::TEXT_COUNT_BLOCK);
  if (txtCount) {
    // ShowCountLook overwrites these for a bomb, so the template's values are kept to go back to.
    countRestSize = txtCount->fontSize;
    countRestColor = txtCount->color();
    countRestOutline = txtCount->outlineColor;
    // ShowCountLook moves and pulses this holder. When the text hangs directly under the cell it
    // is its own holder, since moving its parent would move the whole cell.
    countBlock = txtCount->node()->parent() != root ? txtCount->node()->parent() : txtCount->node();
    countRestPosition = countBlock->localPosition();
    animatorCount = countBlock->GetComponent<Animator>();
  }
  glowBlock = TransformUtils::GetTransformRecursive(root, "glowBlock");
}

void BlockController::SetGlow(bool on, BlockColor c) {
  if (!glowBlock) return;
  if (on)
    if (auto* sr = glowBlock->GetComponent<SpriteRenderer>()) sr->SetSprite(GlowSprite(c));
  if (glowBlock->activeSelf() != on) glowBlock->SetActive(on);
}

void BlockController::SetCountText(const std::string& s) {
  if (txtCount) txtCount->SetText(s);
}

void BlockController::ShowCountLook() {
  if (!txtCount) return;
  const bool bomb = type == BlockType::BOMB;
  // Zero is left out, so the red and the pulse end on the move that sets the bomb off.
  const bool warning = bomb && cooldownBomb > 0 && cooldownBomb <= kBombWarningMoves;
  countBlock->SetLocalPosition(bomb ? kBombCountPosition : countRestPosition);
  txtCount->fontSize = bomb ? kBombCountSize : countRestSize;
  txtCount->SetColor(warning ? kDanger : countRestColor);
  // Red on the black body, ringed in white: it reads from across the board.
  txtCount->outlineColor = warning ? kWhite : countRestOutline;
  if (!animatorCount) return;
  if (warning) {
    // The pulse speeds up as the count falls: 3 moves left gives 3 + 1 - 3 = 1 times
    // bombShakeAcceleration, 1 move left gives 3 times.
    animatorCount->SetFloat(Const::ANIMATION_SPEED, static_cast<float>(kBombWarningMoves + 1 - cooldownBomb) * Const::bombShakeAcceleration);
    // A pulse already running is left alone, so that a new count changes its speed without
    // starting it over.
    if (!animatorCount->IsPlaying(kCountPulse)) animatorCount->Play(kCountPulse);
  } else {
    animatorCount->ResetToDefault();
  }
}

void BlockController::SetBlockColor(BlockColor c) {
  color = c;
  if (sprBlock) sprBlock->SetSprite(BlockSprite(c));
}

void BlockController::VirtualCheck(BlockColor c) {
  // Colour and state are taken even when the cell has no sprite, as onCheck and DeleteBox go by
  // them.
  color = c;
  status = BlockState::IS_CHECKING;
  if (!sprBlock) return;
  sprBlock->SetSprite(BlockSprite(c));
  sprBlock->SetColor(kGrey);
}

void BlockController::onCheck() {
  if (status != BlockState::IS_CHECKING) return;
  status = BlockState::IS_CHECKED;
  if (!sprBlock) return;
  sprBlock->SetColor(kWhite);
  // A small settle of the block as it lands.
  if (auto* anim = sprBlock->node()->GetComponent<Animator>()) anim->Play("Fill");
}

// Leaves type and the item alone: DeleteBox still reads type after calling this, and DisableItem
// clears it.
void BlockController::Uncheck() {
  status = BlockState::UN_CHECK;
  SetGlow(false, color);
  if (!sprBlock) return;
  sprBlock->SetSprite(nullptr);
  sprBlock->SetColor(kClear);
}

// The color member stays as it is, so onReturnCheckedBox can bring back the cell's own sprite.
// fxTinted tells DeleteBox to keep this tint.
void BlockController::onCheckCanDelete(BlockColor c) {
  if (sprBlock) sprBlock->SetSprite(BlockSprite(c));
  TintEffect(effectVirtualBlock, Utils::ApplicationUtils::GetColor(c));
  fxTinted = true;
  SetGlow(true, c);  // the glow takes the colour the line will break in
}

void BlockController::onReturnCheckedBox() {
  fxTinted = false;
  SetGlow(false, color);
  if (!sprBlock) return;
  sprBlock->SetColor(kWhite);
  // Only a filled cell gets its sprite back; an empty cell or a ghost turns transparent.
  if (status == BlockState::IS_CHECKED) {
    sprBlock->SetSprite(BlockSprite(color));
    sprBlock->SetColor(kWhite);
  } else {
    sprBlock->SetColor(kClear);
  }
}

// False covers both a cell that was not filled and one that broke without launching a rocket, so
// it does not mean that nothing happened.
bool BlockController::DeleteBox() {
  if (status != BlockState::IS_CHECKED) return false;
  // A cell reached by a rocket was never part of a line preview: it breaks in its own colour.
  if (!fxTinted) TintEffect(effectVirtualBlock, Utils::ApplicationUtils::GetColor(color));
  fxTinted = false;
  // The cell is emptied before a rocket leaves, so a second DeleteBox on it stops at the status
  // check above.
  Uncheck();
  if (effectVirtualBlock) {
    if (effectVirtualBlock->activeSelf()) effectVirtualBlock->SetActive(false);  // restart a break still playing
    effectVirtualBlock->SetActive(true);
  }
  if (type == BlockType::NONE) return false;
  // Kept now because DisableItem sets type back to NONE. It also zeroes remainingTime, so the time
  // bonus is sent off before it.
  const bool rocket = type == BlockType::ROCKET;
  if (rocket) gridMng->LaunchRocket(node()->position(), id);
  if (type == BlockType::TIME)
    if (auto* bar = PlayManager::Instance()->TimebarManager()) bar->GenerateTimeBonus(node()->position(), remainingTime);
  DisableItem(true);
  return rocket;
}

// ---- items ----

void BlockController::EnableRocketItem() {
  type = BlockType::ROCKET;
  if (sprItem) sprItem->SetSprite(ItemSprite(BlockType::ROCKET));
  if (animatorItem) animatorItem->Play("Appear");
}

void BlockController::EnableTimeItem(float time) {
  remainingTime = time;
  type = BlockType::TIME;
  if (sprItem) sprItem->SetSprite(ItemSprite(BlockType::TIME));
  if (animatorItem) animatorItem->Play("Appear");
}

void BlockController::ShowTimeItem(float time) {
  remainingTime = time;
  SetCountText(std::to_string(Rules::TimeItemSeconds(remainingTime)));
}

void BlockController::EnableBombItem(int cooldown) {
  // Count and type are set first because ShowCountLook reads them, and the particle systems are
  // looked up before EnableEffectBoom, which plays effectLight.
  cooldownBomb = cooldown;
  type = BlockType::BOMB;
  if (sprItem) sprItem->SetSprite(ItemSprite(BlockType::BOMB));
  SetCountText(std::to_string(cooldownBomb));
  ShowCountLook();
  if (animatorItem) animatorItem->Play("Appear");
  effectBomb = ObjectPool::Spawn(gridMng->TemplateBombEffect(), {0.f, 0.f, 0.f}, 0.f);
  effectBomb->SetParent(node(), false);
  effectBomb->SetLocalPosition({0.f, 0.f, 0.f});
  effectWire = PartOf<ParticleSystem>(effectBomb, Const::EFFECT_WIRE);
  effectLight = PartOf<ParticleSystem>(effectBomb, Const::EFFECT_LIGHT);
  effectBlast = PartOf<ParticleSystem>(effectBomb, Const::EFFECT_BLAST);
  if (effectWire) effectWire->Play();
  EnableEffectBoom();
}

void BlockController::EnableEffectBoom() {
  // Counts that Rules::BombShakes turns down end here, so a new bomb and each countdown can call
  // this without a test of their own.
  if (!Rules::BombShakes(cooldownBomb)) return;
  if (animatorItem) {
    // At zero or below the shake keeps its last speed.
    if (const float speed = Rules::BombShakeSpeed(cooldownBomb); speed > 0.f)
      animatorItem->SetFloat(Const::ANIMATION_SPEED, speed * Const::bombShakeAcceleration);
    animatorItem->Play(Const::ANIMATION_BOMB_SHAKE);
  }
  if (effectLight) effectLight->Play();
}

void BlockController::CountDownBombItem(int cooldown) {
  cooldownBomb = cooldown;
  SetCountText(std::to_string(cooldownBomb));
  ShowCountLook();
  EnableEffectBoom();
  if (cooldown > 0) return;
  // The blast: the cell empties with a bang (the game's end is the grid's to show).
  status = BlockState::UN_CHECK;
  if (sprBlock) {
    sprBlock->SetSprite(nullptr);
    sprBlock->SetColor(kClear);
  }
  if (effectBlast) {
    effectBlast->Play();
    if (auto* shake = effectBlast->node()->GetComponent<CameraShake>()) shake->Shake();
  }
  Common::GameManager::InstanceAudio()->playExplosion();
  // False leaves the effect node attached, because the blast just started plays on it; true would
  // return it to the pool in mid-blast.
  DisableItem(false);
}

void BlockController::DisableItem(bool desapwnBombFX) {
  if (type == BlockType::BOMB) {
    if (animatorItem) animatorItem->ResetToDefault();
    if (effectWire) effectWire->Stop();
    if (effectLight) effectLight->Stop();
    if (desapwnBombFX && effectBomb) {
      ObjectPool::Despawn(effectBomb);
      effectBomb = nullptr;
    }
  }
  type = BlockType::NONE;
  remainingTime = 0.f;
  cooldownBomb = 0;
  if (sprItem) sprItem->SetSprite(nullptr);
  if (animatorItem) animatorItem->ResetToDefault();  // also ends an item's appearing pop
  SetCountText("");
  // Comes last, so that it sees type NONE and a count of 0 and puts back the template's position,
  // size and colours.
  ShowCountLook();
}

}  // namespace Tilora::Game::Play
