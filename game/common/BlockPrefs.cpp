/*
 * Stores booleans as 1 and 0. The classic high score reads 0 until one is saved, and its setter
 * overwrites even a higher value, so callers must compare first.
 */
#include "game/common/BlockPrefs.h"

#include "engine/prefs/Prefs.h"

namespace Tilora::Game::Utils {

using Tilora::Engine::Prefs;

bool BlockPrefs::GetBool(const std::string& key, bool defValue) { return Prefs::GetInt(key, defValue ? 1 : 0) == 1; }
void BlockPrefs::SetBool(const std::string& key, bool value) { Prefs::SetInt(key, value ? 1 : 0); }
int BlockPrefs::GetClassicHighScore() { return Prefs::GetInt(CLASSIC_HIGH_SCORE, 0); }
void BlockPrefs::SetClassicHighScore(int value) { Prefs::SetInt(CLASSIC_HIGH_SCORE, value); }

}  // namespace Tilora::Game::Utils
