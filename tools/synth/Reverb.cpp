/*
 * Builds the wet signal one channel at a time: the scaled input feeds eight combs side by side,
 * and their sum passes through four allpasses in series. Each channel gets fresh filters, whose
 * delay lines carry the tail from sample to sample and from the first pass into the second.
 */
#include "tools/synth/Reverb.h"

#include <array>
#include <vector>

namespace Tilora::Synth {
namespace {

class Comb {
 public:
  explicit Comb(std::size_t size) : buf_(size, 0.f) {}
  float Step(float in, float feedback, float damp) {
    const float out = buf_[idx_];
    // Low-passes what is fed back, so high tones die sooner on each trip round the delay; the
    // returned sample itself is not damped.
    store_ = out * (1.f - damp) + store_ * damp;
    buf_[idx_] = in + store_ * feedback;
    idx_ = (idx_ + 1) % buf_.size();
    return out;
  }

 private:
  std::vector<float> buf_;
  std::size_t idx_ = 0;
  float store_ = 0.f;
};

class Allpass {
 public:
  explicit Allpass(std::size_t size) : buf_(size, 0.f) {}
  float Step(float in) {
    const float held = buf_[idx_];
    buf_[idx_] = in + held * 0.5f;
    idx_ = (idx_ + 1) % buf_.size();
    return held - in;
  }

 private:
  std::vector<float> buf_;
  std::size_t idx_ = 0;
};

constexpr std::array<std::size_t, 8> kCombs{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<std::size_t, 4> kAllpasses{556, 441, 341, 225};
// Extra delay in samples for the second channel, so the two sides ring differently.
constexpr std::size_t kSpread = 23;

}  // namespace

Wave Reverb::Process(const Wave& dry) const {
  Wave wet(dry.Channels(), dry.Frames(), dry.Looping());
  // Stays below 1 for room sizes up to 1, so the tail dies away: 0.75 gives 0.91.
  const float feedback = 0.7f + 0.28f * roomSize_;
  for (int c = 0; c < dry.Channels(); ++c) {
    const std::size_t spread = c == 0 ? 0 : kSpread;
    std::vector<Comb> combs;
    std::vector<Allpass> allpasses;
    for (auto n : kCombs) combs.emplace_back(n + spread);
    for (auto n : kAllpasses) allpasses.emplace_back(n + spread);
    const int passes = dry.Looping() ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      for (std::size_t i = 0; i < dry.Frames(); ++i) {
        const float in = dry.At(c, i) * 0.015f;
        float out = 0.f;
        for (auto& comb : combs) out += comb.Step(in, feedback, damping_);
        for (auto& ap : allpasses) out = ap.Step(out);
        if (pass == passes - 1) wet.At(c, i) = out;
      }
    }
  }
  return wet;
}

}  // namespace Tilora::Synth
