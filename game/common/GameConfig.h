// Static configuration of the game: grid size, margins, item pacing and the tuning tables.
#pragma once

#include "engine/core/Math.h"

#include <array>
#include <string>

class GameConfig {
 public:
  GameConfig() = delete;

  // Ad identifiers come from the settings file (see settings.json); these read it.
  static const std::string& APP_ID_ADS_ANDROID();
  static const std::string& BANNER_UNIT_ANDROID();
  static const std::string& INTERSTITIAL_UNIT_ANDROID();
  static const std::string& REWARDED_VIDEO_UNIT_ANDROID();
  static const std::string& NATIVE_ADS_UNIT_ANDROID();

  // Set by the grid when it is built: 10 in Classic, 8 in Time and Bomb.
  static inline int GRID_WIDTH = 10;
  static inline int GRID_HEIGHT = 10;
  static constexpr float GRID_MARGIN_IN = 0.3f;
  static constexpr float GRID_MARGIN_SIDE = 0.5f;
  static constexpr float PUZZLE_TASKBAR_MARGIN_BOT = 1.2f;
  static constexpr int LIFE = 2;
  static constexpr int GAME_TIME = 180;
  static constexpr int MAX_MOVE_TO_CREATE_ROCKET_ITEM = 6;
  static constexpr int MAX_MOVE_TO_CREATE_TIME_ITEM = 4;
  static constexpr int MAX_TIME_IN_BOX = 20;
  static constexpr int MAX_MOVE_TO_CREATE_BOMB_ITEM = 5;
  static constexpr int MAX_COOLDOWN_BOMB_IN_BOX = 9;
  static constexpr const char* NO_MOVE = "No Move !!!";
  static constexpr const char* TIME_UP = "Time Up !!!";
  static constexpr const char* BOMB_BLAST = "Bomb Blast !!!";
  static constexpr Tilora::Engine::Vec3 GENERATE_POSITION{5.f, 0.f, 0.f};
  static constexpr std::array<int, 5> SCORE_LEVELS{0, 250, 500, 750, 1000};
  static constexpr std::array<std::array<int, 3>, 5> PERCENTAGE_LEVELS{{
      {75, 100, 100},
      {55, 85, 100},
      {40, 75, 95},
      {25, 60, 90},
      {19, 49, 84},
  }};
  static constexpr std::array<int, 6> SCORE_PER_LINE{10, 100, 300, 500, 700, 900};
  static constexpr std::array<Tilora::Engine::Vec3, 3> PUZZLE_POSITIONS{
      Tilora::Engine::Vec3{-3.f, 0.f, 0.f}, Tilora::Engine::Vec3{0.f, 0.f, 0.f}, Tilora::Engine::Vec3{3.f, 0.f, 0.f}};
  // A piece spans at most this many rows plus columns: the line-score table has six entries,
  // and a piece can complete at most as many lines as it spans.
  static constexpr int MAX_PIECE_SPAN = 6;
};
