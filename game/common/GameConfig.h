// Static configuration of the game: grid size, margins and the tray's places; the rules' numbers
// (item pacing, the tuning tables) are the rules core's.
#pragma once

#include "engine/core/Math.h"
#include "game/rules/RuleConfig.h"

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
  static constexpr int LIFE = Tilora::Game::Rules::LIFE;
  static constexpr int GAME_TIME = Tilora::Game::Rules::GAME_TIME;
  static constexpr int MAX_MOVE_TO_CREATE_ROCKET_ITEM = Tilora::Game::Rules::MAX_MOVE_TO_CREATE_ROCKET_ITEM;
  static constexpr int MAX_MOVE_TO_CREATE_TIME_ITEM = Tilora::Game::Rules::MAX_MOVE_TO_CREATE_TIME_ITEM;
  static constexpr int MAX_TIME_IN_BOX = Tilora::Game::Rules::MAX_TIME_IN_BOX;
  static constexpr int MAX_MOVE_TO_CREATE_BOMB_ITEM = Tilora::Game::Rules::MAX_MOVE_TO_CREATE_BOMB_ITEM;
  static constexpr int MAX_COOLDOWN_BOMB_IN_BOX = Tilora::Game::Rules::MAX_COOLDOWN_BOMB_IN_BOX;
  static constexpr const char* NO_MOVE = Tilora::Game::Rules::NO_MOVE;
  static constexpr const char* TIME_UP = Tilora::Game::Rules::TIME_UP;
  static constexpr const char* BOMB_BLAST = Tilora::Game::Rules::BOMB_BLAST;
  static constexpr Tilora::Engine::Vec3 GENERATE_POSITION{5.f, 0.f, 0.f};
  static constexpr std::array<int, 5> SCORE_LEVELS = Tilora::Game::Rules::SCORE_LEVELS;
  static constexpr std::array<std::array<int, 3>, 5> PERCENTAGE_LEVELS = Tilora::Game::Rules::PERCENTAGE_LEVELS;
  static constexpr std::array<int, 6> SCORE_PER_LINE = Tilora::Game::Rules::SCORE_PER_LINE;
  static constexpr std::array<Tilora::Engine::Vec3, 3> PUZZLE_POSITIONS{
      Tilora::Engine::Vec3{-3.f, 0.f, 0.f}, Tilora::Engine::Vec3{0.f, 0.f, 0.f}, Tilora::Engine::Vec3{3.f, 0.f, 0.f}};
  // A piece spans at most this many rows plus columns (the line-score table's length).
  static constexpr int MAX_PIECE_SPAN = Tilora::Game::Rules::MAX_PIECE_SPAN;
};
