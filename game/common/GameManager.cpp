/*
 * Loads the piece templates group by group, turns each into a cell shape for the rules core, and
 * keeps both forms beside the audio front and the daily challenge in one lazily created object.
 * The constructor does all the loading, so the first access pays for it and a bad template
 * surfaces there as an exception. The switches and the star count have no member of their own:
 * their getters read Prefs and their setters write it.
 */
#include "game/common/GameManager.h"

#include "engine/core/Node.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/DailyChallenge.h"
#include "game/common/GameConfig.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace Tilora::Game::Common {

using Tilora::Engine::Prefs;

GameManager* GameManager::Instance() {
  // Published once whole: a broken asset throws from the constructor and leaves nothing behind.
  if (!instance) instance = new GameManager();
  return instance;
}

Audio::AudioManager* GameManager::InstanceAudio() { return Instance()->audioManager.get(); }

void GameManager::DestroyInstance() {
  // Pointers handed out earlier, the audio manager's included, dangle after this; the next
  // Instance() loads everything again.
  delete instance;
  instance = nullptr;
}

// Defined here because the unique_ptr members need the full AudioManager and DailyChallenge types,
// which the header only declares.
GameManager::~GameManager() = default;

// `instance` is still null while this runs, so code called from here must not go through
// Instance(), which would start a second construction. AudioManager is handed `this` instead.
GameManager::GameManager() : audioManager(std::make_unique<Audio::AudioManager>(this)) {
  // Folders count from 1 and the vectors from 0, so Level1 becomes element 0 of both lists.
  for (int i = 1; i <= Const::puzzleLevel; ++i) {
    auto group = Engine::Template::LoadFolder("Play/Puzzle/Level" + std::to_string(i));
    // The tray draws an index into every group: an empty one is a broken install.
    if (group.empty()) throw std::runtime_error("no piece templates in Play/Puzzle/Level" + std::to_string(i));
    auto& shapes = catalogue.groups.emplace_back();
    for (const auto& t : group) {
      // A piece completes at most as many lines as it spans, and the line scores go to six.
      if (PieceSpan(*t) > GameConfig::MAX_PIECE_SPAN)
        throw std::runtime_error("piece template \"" + t->path() + "\" spans more than " +
                                 std::to_string(GameConfig::MAX_PIECE_SPAN) + " rows and columns");
      shapes.push_back(PieceShape(*t));
    }
    listAllPuzzle.push_back(std::move(group));
  }
  // Comes after the loop because it is handed the catalogue, which is complete only now.
  daily = std::make_unique<DailyChallenge>(catalogue);
}

Rules::Shape GameManager::PieceShape(const Engine::Template& piece) {
  auto root = piece.Build();
  if (root->childCount() == 0) throw std::runtime_error("piece template \"" + piece.path() + "\" has no blocks");
  Engine::Node* first = root->GetChild(0);
  auto* sr = first->GetComponent<Engine::SpriteRenderer>();
  Engine::Vec2 size = (sr && sr->sprite()) ? sr->sprite()->size() : Engine::Vec2{1.f, 1.f};
  Engine::Vec3 s = first->localScale();
  // The first block's drawn size is the cell size for the whole piece. The absolute value copes
  // with a mirrored block, and the lower bound keeps the divisions below away from zero.
  float w = std::max(1e-4f, size.x * std::fabs(s.x)), h = std::max(1e-4f, size.y * std::fabs(s.y));
  Rules::Shape shape;
  for (const auto& child : root->children()) {
    Engine::Vec3 p = child->localPosition() - first->localPosition();
    // Rounding absorbs float drift: with cells 0.5 wide, a block 0.99 to the right gives 1.98 and
    // lands in column 2.
    shape.emplace_back(static_cast<int>(std::lround(p.x / w)), static_cast<int>(std::lround(p.y / h)));
  }
  return shape;
}

int GameManager::PieceSpan(const Engine::Template& piece) {
  const Rules::Shape shape = PieceShape(piece);
  int minC = INT_MAX, maxC = INT_MIN, minR = INT_MAX, maxR = INT_MIN;
  for (const Rules::Block& b : shape) {
    minC = std::min(minC, b.x);
    maxC = std::max(maxC, b.x);
    minR = std::min(minR, b.y);
    maxR = std::max(maxR, b.y);
  }
  // Both ends count, hence the + 1: five blocks in a row span 5 columns and 1 row, giving 6.
  // PieceShape throws on a piece without blocks, so the starting limits never reach this sum.
  return (maxC - minC + 1) + (maxR - minR + 1);
}

bool GameManager::IsMusicOn() const { return Prefs::GetInt(Const::PREF_IS_MUSIC_ON, 1) == 1; }
void GameManager::SetIsMusicOn(bool on) { Prefs::SetInt(Const::PREF_IS_MUSIC_ON, on ? 1 : 0); }
bool GameManager::IsSoundOn() const { return Prefs::GetInt(Const::PREF_IS_SOUND_ON, 1) == 1; }
void GameManager::SetIsSoundOn(bool on) { Prefs::SetInt(Const::PREF_IS_SOUND_ON, on ? 1 : 0); }
bool GameManager::IsSymbolsOn() const { return Prefs::GetInt(Const::PREF_IS_SYMBOLS_ON, 0) == 1; }
void GameManager::SetIsSymbolsOn(bool on) { Prefs::SetInt(Const::PREF_IS_SYMBOLS_ON, on ? 1 : 0); }
int GameManager::StarCount() const { return Prefs::GetInt(Const::PREF_STAR_COUNT, 0); }
void GameManager::SetStarCount(int count) { Prefs::SetInt(Const::PREF_STAR_COUNT, count); }

}  // namespace Tilora::Game::Common
