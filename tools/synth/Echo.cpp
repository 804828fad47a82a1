/*
 * Sends a wave through two cross-fed delay lines and returns only the repeats: input enters on the
 * left, left feeds right, and right feeds back into left.
 */
#include "tools/synth/Echo.h"

#include <cmath>
#include <vector>

#include "tools/synth/Svf.h"

namespace Tilora::Synth {

Wave Echo::Process(const Wave& dry) const {
  Wave wet(dry.Channels(), dry.Frames(), dry.Looping());
  const auto delay = static_cast<std::size_t>(std::lround(delaySeconds_ * Wave::kSampleRate));
  std::vector<float> left(delay, 0.f), right(delay, 0.f);
  Svf toneL(3500.f, 0.7f), toneR(3500.f, 0.7f);  // each repeat a little darker
  std::size_t idx = 0;
  // A looping wave runs twice: the first pass only fills the lines, so the second opens with
  // echoes from the loop's end.
  const int passes = dry.Looping() ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < dry.Frames(); ++i) {
      const float mono = 0.5f * (dry.At(0, i) + dry.At(dry.Channels() - 1, i));
      const float outL = left[idx], outR = right[idx];
      left[idx] = toneL.Step(mono + outR * feedback_).low;  // ping-pong: right feeds left
      right[idx] = toneR.Step(outL * feedback_).low;
      idx = (idx + 1) % delay;
      if (pass == passes - 1) {
        wet.At(0, i) = outL;
        if (wet.Channels() == 2) wet.At(1, i) = outR;
      }
    }
  }
  return wet;
}

}  // namespace Tilora::Synth
