// Where the music and sound switches are stored: the audio front writes them as it turns the
// mixer's levels on and off (the app-wide state keeps them).
#pragma once

namespace Tilora::Game::Audio {

class AudioSwitches {
 public:
  virtual ~AudioSwitches() = default;
  virtual void SetIsMusicOn(bool on) = 0;
  virtual void SetIsSoundOn(bool on) = 0;
};

}  // namespace Tilora::Game::Audio
