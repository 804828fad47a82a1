// The app-wide state shared by both scenes: the chosen mode, the stored music and sound
// switches and star count, the game's audio front and the piece templates by size group.
#pragma once

#include "engine/assets/Template.h"
#include "game/audio/AudioSwitches.h"
#include "game/common/Enums.h"
#include "game/rules/Piece.h"

#include <memory>
#include <vector>

namespace Tilora::Game::Audio {
class AudioManager;
}

namespace Tilora::Game::Common {

class DailyChallenge;

class GameManager : public Audio::AudioSwitches {
 public:
  // Created on first access, with its audio and its four template groups.
  static GameManager* Instance();
  static Audio::AudioManager* InstanceAudio();

  Common::GameMod GameMod() const { return gameMod; }
  void SetGameMod(Common::GameMod mod) { gameMod = mod; }
  // Stored switches: on only when the stored integer is exactly 1 (absent: on).
  bool IsMusicOn() const;
  void SetIsMusicOn(bool on) override;
  bool IsSoundOn() const;
  void SetIsSoundOn(bool on) override;
  // Shapes on the blocks: on only when the stored integer is exactly 1 (absent: off). Read by
  // the play scene when it starts.
  bool IsSymbolsOn() const;
  void SetIsSymbolsOn(bool on);
  int StarCount() const;
  void SetStarCount(int count);
  // Element k holds every piece template of size group k + 1, in folder order.
  const std::vector<std::vector<Engine::Template::Ptr>>& ListAllPuzzle() const { return listAllPuzzle; }

  // The same templates as the rules core's shapes, group by group.
  const Rules::PieceCatalogue& Catalogue() const { return catalogue; }
  // The daily challenge: the day chosen, its deal and targets, its records.
  DailyChallenge& Daily() const { return *daily; }

  // A piece template's blocks as offsets from its first block, in cells; throws naming the
  // template when it has no blocks.
  static Rules::Shape PieceShape(const Engine::Template& piece);
  // Rows plus columns a piece template spans (the same throw).
  static int PieceSpan(const Engine::Template& piece);
  // Drops the instance (tests, and the process end).
  static void DestroyInstance();
  ~GameManager() override;

 private:
  GameManager();
  static inline GameManager* instance = nullptr;
  Common::GameMod gameMod = Common::GameMod::Classic;
  std::unique_ptr<Audio::AudioManager> audioManager;
  std::vector<std::vector<Engine::Template::Ptr>> listAllPuzzle;
  Rules::PieceCatalogue catalogue;
  std::unique_ptr<DailyChallenge> daily;
};

}  // namespace Tilora::Game::Common
