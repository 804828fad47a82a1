// Named constants of the game: scene names, preference keys, layer and object names, timings
// and sizes.
#pragma once

namespace Tilora::Game::Common {

class Const {
 public:
  Const() = default;

  // The scenes, by the names they are registered and loaded under.
  static constexpr const char* SCENE_HOME = "HomeScene";
  static constexpr const char* SCENE_PLAY = "PlayScene";

  static constexpr const char* PREF_IS_MUSIC_ON = "is_music_on";
  static constexpr const char* PREF_IS_SOUND_ON = "is_sound_on";
  static constexpr const char* PREF_STAR_COUNT = "star_count";
  // A shape on each block colour, for telling colours apart without colour (absent: off).
  static constexpr const char* PREF_IS_SYMBOLS_ON = "is_symbols_on";
  static constexpr const char* PREF_SAVE_CLASSICAL = "pref_classical";
  static constexpr const char* PREF_SAVE_TIME = "pref_time";
  static constexpr const char* PREF_SAVE_BOMB = "pref_bomb";
  // The prefix of each day's game in progress ("pref_daily_2026-12-25").
  static constexpr const char* PREF_SAVE_DAILY = "pref_daily";
  static constexpr const char* LAYER_BLOCK = "Block";
  static constexpr const char* TAG_BLOCK = "Block";
  static constexpr const char* TAG_RATE = "Rate";
  static constexpr const char* SORTING_LAYER_PUZZLE = "Puzzle";
  static constexpr const char* SORTING_LAYER_GAMEPLAY = "Gameplay";
  static constexpr const char* SPRITE_BLOCK = "sprBlock";
  static constexpr const char* ANIMATION_BOMB_SHAKE = "BombShake";
  static constexpr const char* EFFECT_BLOCK = "effectBlock";
  static constexpr const char* EFFECT_VIRTUAL_BLOCK = "effectVirtualBlock";
  static constexpr const char* EFFECT_WIRE = "effectWire";
  static constexpr const char* EFFECT_LIGHT = "effectLight";
  static constexpr const char* EFFECT_BLAST = "effectBlast";
  static constexpr const char* ANIMATION_SHOW_SETTINGS = "ShowSettings";
  static constexpr const char* ANIMATION_SHOW_SCORES = "ShowScores";
  static constexpr const char* ANIMATION_SHOW_REASON = "ShowGameOverReason";
  static constexpr const char* ANIMATION_CLOCK_WINK = "ClockWink";
  static constexpr const char* ANIMATION_SPEED = "animSpeed";
  static constexpr const char* ITEM_BLOCK = "itemBlock";
  static constexpr const char* TEXT_COUNT_BLOCK = "txtCountBlock";

  static constexpr float screenRatio = 1.5f;
  static constexpr float scaleRatio = 0.74f;
  static constexpr int puzzleLevel = 4;
  static constexpr float puzzleReturnSpeed = 10.0f;
  static constexpr float draggingDistance = 1.5f;
  static constexpr float raycastDistance = 10.0f;
  static constexpr float scalePuzzleChild = 0.85f;
  static constexpr float delayBrokenBlock = 0.03f;
  static constexpr float delayShowGameOverReason = 1.2f;
  // The game-over or new-record card plays its opening in full before an interstitial may cover it.
  static constexpr float delayShowInterstitial = 1.5f;
  static constexpr float timeFloatUpSpeed = 10.0f;
  static constexpr int warningTime = 20;
  static constexpr float bombShakeAcceleration = 1.0f;
  static constexpr float effectBombClearDelay = 0.6f;
  static constexpr float txtComboDuration = 1.5f;
  static constexpr float cameraShake = 0.3f;
};

}  // namespace Tilora::Game::Common
