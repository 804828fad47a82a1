// What the fuzz targets share: the real game booted headless on a scratch data folder, as the
// program boots it, so that an input meets the same code a file or a command meets in play.
#pragma once

#include <filesystem>
#include <string>

namespace Tilora::Fuzz {

// A data folder of this process's own, made on first use.
const std::filesystem::path& ScratchDir();
// Shuts down whatever runs and boots the game afresh in `scene`, the mode set to `mode` (0 to 2)
// before the scene starts, then runs its first frame.
void BootGame(const std::string& scene, int mode = 0);
// Shuts the game down. Every input ends with it, so that no scene outlives the engine's statics
// when the process exits.
void EndGame();

}  // namespace Tilora::Fuzz
