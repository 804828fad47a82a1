/*
 * Turns two hard-coded scores into finished stereo loops. Each piece makes one looping wave per
 * instrument group, then walks its bars, converting beats to seconds and having a seeded Voices
 * object add the notes to the wave of their bus. Notes that ring past the last bar wrap round to
 * the first, so the bus waves must be looping and equally long. Once the bars are written, the
 * buses are summed, given a common reverb and set to a target loudness; effects that read a whole
 * bus have to wait until then.
 */
#include "tools/synth/Music.h"

#include <vector>

#include "tools/synth/Echo.h"
#include "tools/synth/Reverb.h"
#include "tools/synth/Voices.h"

namespace Tilora::Synth {
namespace {

struct Note {
  double beat;  // from the start of its bar
  double len;   // in beats
  // Voices::Hz turns it into a frequency: 72 becomes about 523 Hz.
  int midi;
};

struct Bar {
  std::vector<int> chord;  // voicing, low to high
  int bass;                // root
  std::vector<Note> melody;
};

// Beats and bars to seconds for a 4/4 piece at `bpm`.
struct Clock {
  double bpm;
  double Beat() const { return 60.0 / bpm; }
  // `bar` counts from 0. At 90 bpm a beat is 0.667 s, so bar 2, beat 1.5 gives (8 + 1.5) * 0.667,
  // about 6.33 s.
  double At(int bar, double beat) const { return (bar * 4 + beat) * Beat(); }
};

Wave MakeLoop(const Clock& clock, int bars) {
  // The 0.5 rounds to the nearest frame instead of cutting a result that lands just below a whole
  // number. 12 bars at 90 bpm make 48 beats, 32 s and 1,411,200 frames.
  const auto frames = static_cast<std::size_t>(bars * 4 * clock.Beat() * Wave::kSampleRate + 0.5);
  return Wave(2, frames, true);
}

// One instrument's output with its level in the mix and in the reverb send.
struct Bus {
  Wave wave;
  float level;
  // Taken from the raw wave, not scaled by `level`, so turning a bus down leaves its reverb as
  // loud as before.
  float reverb;
};

// Sums the buses and their shared reverb and brings the loop to its loudness (RMS), bending
// the few drum peaks above it softly instead of clipping them.
Wave Finish(const std::vector<const Bus*>& buses, float roomSize, float rms) {
  // The first bus sets the length, so the list must not be empty. Mix stops at the shorter wave,
  // so the buses need equal frame counts.
  Wave out(2, buses.front()->wave.Frames(), true);
  Wave send(2, out.Frames(), true);
  for (const Bus* bus : buses) {
    out.Mix(bus->wave, bus->level);
    send.Mix(bus->wave, bus->reverb);
  }
  out.Mix(Reverb(roomSize, 0.4f).Process(send), 1.f);
  // The offset goes before the gain is worked out, because it would count towards the RMS.
  out.RemoveDc();
  out.Scale(rms / out.Rms());
  out.SoftLimit(0.7f);
  // A limited peak can still come close to 1. Above 0.89 the whole loop is scaled to a peak of -1
  // dBFS, about 0.891, which for a higher peak also lowers the RMS.
  if (out.Peak() > 0.89f) out.Normalise(-1.f);
  return out;
}

}  // namespace

Wave Music::HomeScreen() {
  // F major, 90 bpm, 12 bars: a lullaby-like melody on a music box over soft keys and pads.
  const Clock clock{90.0};
  const std::vector<int> fmaj7{53, 57, 60, 64}, am7{55, 57, 60, 64}, dm7{53, 57, 60, 62},
      bbmaj7{53, 57, 58, 62}, gm7{53, 55, 58, 62}, c7sus{53, 55, 58, 60};
  const std::vector<Bar> bars{
      {fmaj7, 41, {{0, 1.5, 72}, {1.5, 0.5, 69}, {2, 1, 72}, {3, 1, 76}}},
      {am7, 45, {{0, 1.5, 79}, {1.5, 0.5, 76}, {2, 1, 74}, {3, 1, 72}}},
      {dm7, 38, {{0, 1.5, 69}, {1.5, 0.5, 67}, {2, 1, 69}, {3, 1, 72}}},
      {bbmaj7, 46, {{0, 3, 74}}},
      {fmaj7, 41, {{0, 1.5, 72}, {1.5, 0.5, 69}, {2, 1, 72}, {3, 1, 77}}},
      {am7, 45, {{0, 1.5, 76}, {1.5, 0.5, 72}, {2, 1, 76}, {3, 1, 79}}},
      {dm7, 38, {{0, 1.5, 77}, {1.5, 0.5, 76}, {2, 1, 74}, {3, 0.5, 72}, {3.5, 0.5, 74}}},
      {bbmaj7, 46, {{0, 1, 74}, {1, 1, 72}, {2, 2, 69}}},
      {bbmaj7, 46, {{0, 1, 77}, {1, 0.5, 74}, {1.5, 0.5, 77}, {2, 2, 81}}},
      {am7, 45, {{0, 1.5, 79}, {1.5, 0.5, 76}, {2, 2, 72}}},
      {gm7, 43, {{0, 1, 74}, {1, 1, 77}, {2, 1, 70}, {3, 1, 74}}},
      {c7sus, 36, {{0, 1, 72}, {1, 1, 70}, {2, 2, 67}}},
  };

  // The fixed seed makes the drum noise repeat on each run. The drums share this one generator, so
  // adding or moving a hit changes the noise of those after it.
  Voices v(0x484F4D45u);
  const int count = static_cast<int>(bars.size());
  Bus pads{MakeLoop(clock, count), 1.f, 0.6f}, keys{MakeLoop(clock, count), 1.f, 0.5f},
      bass{MakeLoop(clock, count), 1.f, 0.f}, melody{MakeLoop(clock, count), 1.f, 0.9f},
      drums{MakeLoop(clock, count), 1.f, 0.15f};
  const double beat = clock.Beat();
  // Indices into a chord, so the voicings of this piece need at least four notes.
  const int arpA[8] = {0, 1, 2, 3, 2, 1, 2, 3};
  const int arpB[8] = {0, 2, 1, 3, 2, 3, 1, 2};

  for (int b = 0; b < count; ++b) {
    const Bar& bar = bars[b];
    const std::vector<int>& chord = bar.chord;
    // The last bar turns from sus4 to a plain dominant halfway, leading back to the top.
    const bool turn = b == count - 1;
    // In the last bar the 53 is let go 0.2 s before beat 2, where 52 takes over, while the other
    // notes hold on. The pads' release then overlaps the slow attack of the next chord.
    for (int note : chord) v.Pad(pads.wave, clock.At(b, 0), (turn && note == 53 ? 2 : 4) * beat - 0.2, note, 0.05f);
    if (turn) v.Pad(pads.wave, clock.At(b, 2), 2 * beat - 0.2, 52, 0.05f);

    // The patterns swap every two bars: bars 0 and 1 use arpA, bars 2 and 3 arpB.
    const int* arp = (b / 2) % 2 == 0 ? arpA : arpB;
    for (int i = 0; i < 8; ++i) {
      int note = chord[arp[i]];
      if (turn && i >= 4 && note == 53) note = 52;
      v.EPiano(keys.wave, clock.At(b, i * 0.5), beat * 0.9, note, i % 2 ? 0.09f : 0.12f, i % 2 ? 0.35f : -0.35f);
    }

    v.SoftBass(bass.wave, clock.At(b, 0), beat * 2.3, bar.bass, 0.24f);
    // The fifth, seven semitones up, lands with the second kick and leads back to the root on beat
    // 3.
    v.SoftBass(bass.wave, clock.At(b, 2.5), beat * 0.45, bar.bass + 7, 0.18f);
    v.SoftBass(bass.wave, clock.At(b, 3), beat * 0.9, bar.bass, 0.2f);

    for (const Note& n : bar.melody) v.Bell(melody.wave, clock.At(b, n.beat), n.len * beat * 0.95, n.midi, 0.26f, 0.1f);

    v.Kick(drums.wave, clock.At(b, 0), 0.42f);
    v.Kick(drums.wave, clock.At(b, 2.5), 0.3f);
    v.Rim(drums.wave, clock.At(b, 1), 0.12f, 0.2f);
    v.Rim(drums.wave, clock.At(b, 3), 0.14f, 0.2f);
    for (int i = 0; i < 8; ++i) v.Shaker(drums.wave, clock.At(b, i * 0.5), i % 2 ? 0.07f : 0.045f, -0.4f);
  }
  return Finish({&pads, &keys, &bass, &melody, &drums}, 0.75f, 0.17f);
}

Wave Music::GamePlay() {
  // G major, 126 bpm, 16 bars: off-beat plucks, bouncing bass, four-on-the-floor and a singing lead.
  const Clock clock{126.0};
  const std::vector<int> g{59, 62, 67}, d{57, 62, 66}, em{59, 64, 67}, c{60, 64, 67}, am{57, 60, 64};
  const std::vector<Bar> bars{
      {g, 43, {{0, 0.5, 71}, {0.5, 0.5, 74}, {1, 1, 79}, {2, 0.5, 78}, {2.5, 0.5, 79}, {3, 1, 74}}},
      {d, 38, {{0, 0.5, 69}, {0.5, 0.5, 74}, {1, 1, 78}, {2, 0.5, 76}, {2.5, 0.5, 78}, {3, 1, 81}}},
      {em, 40, {{0, 0.5, 79}, {0.5, 0.5, 78}, {1, 1, 76}, {2, 0.5, 71}, {2.5, 0.5, 76}, {3, 1, 79}}},
      {c, 36, {{0, 1.5, 76}, {1.5, 0.5, 74}, {2, 0.5, 72}, {2.5, 1.5, 74}}},
      {g, 43, {{0, 0.5, 71}, {0.5, 0.5, 74}, {1, 1, 79}, {2, 0.5, 81}, {2.5, 0.5, 83}, {3, 1, 81}}},
      {d, 38, {{0, 0.5, 78}, {0.5, 0.5, 76}, {1, 1, 74}, {2, 0.5, 69}, {2.5, 0.5, 74}, {3, 1, 78}}},
      {em, 40, {{0, 1, 76}, {1, 0.5, 79}, {1.5, 0.5, 78}, {2, 0.5, 76}, {2.5, 0.5, 74}, {3, 1, 71}}},
      {c, 36, {{0, 1, 72}, {1, 0.5, 76}, {1.5, 2.5, 74}}},
      {em, 40, {{0, 1.5, 79}, {1.5, 0.5, 76}, {2, 0.5, 79}, {2.5, 0.5, 81}, {3, 1, 83}}},
      {c, 36, {{0, 1, 81}, {1, 1, 79}, {2, 1, 76}, {3, 1, 72}}},
      {g, 43, {{0, 1.5, 74}, {1.5, 0.5, 79}, {2, 0.5, 71}, {2.5, 0.5, 74}, {3, 1, 79}}},
      {d, 38, {{0, 2, 78}, {2, 0.5, 76}, {2.5, 0.5, 74}, {3, 1, 69}}},
      {em, 40, {{0, 1.5, 79}, {1.5, 0.5, 76}, {2, 0.5, 79}, {2.5, 0.5, 81}, {3, 1, 83}}},
      {c, 36, {{0, 1, 84}, {1, 0.5, 83}, {1.5, 0.5, 81}, {2, 1, 79}, {3, 1, 76}}},
      {am, 45, {{0, 0.5, 69}, {0.5, 0.5, 72}, {1, 1, 76}, {2, 1, 81}, {3, 1, 79}}},
      {d, 38, {{0, 1.5, 78}, {1.5, 0.5, 81}, {2, 0.5, 78}, {2.5, 0.5, 76}, {3, 1, 74}}},
  };

  Voices v(0x504C4159u);
  const int count = static_cast<int>(bars.size());
  Bus pads{MakeLoop(clock, count), 1.f, 0.3f}, plucks{MakeLoop(clock, count), 1.f, 0.6f},
      bass{MakeLoop(clock, count), 1.f, 0.f}, lead{MakeLoop(clock, count), 1.f, 0.7f},
      drums{MakeLoop(clock, count), 1.f, 0.1f};
  const double beat = clock.Beat();
  // Semitones above the bar's root for each eighth: 12 is the octave, 7 the fifth. With root 43
  // the last eighth plays 50.
  const int bassPattern[8] = {0, 0, 12, 0, 0, 12, 0, 7};

  for (int b = 0; b < count; ++b) {
    const Bar& bar = bars[b];
    for (int note : bar.chord) v.Pad(pads.wave, clock.At(b, 0), 4 * beat - 0.1, note - 12, 0.035f);
    // Three chord notes spread across the stereo field: k = 0, 1 and 2 pan to -0.3, 0 and 0.3.
    for (int i = 0; i < 4; ++i)
      for (std::size_t k = 0; k < bar.chord.size(); ++k)
        v.Pluck(plucks.wave, clock.At(b, i + 0.5), beat * 0.3, bar.chord[k], 0.15f, -0.3f + 0.3f * k);
    for (int i = 0; i < 8; ++i)
      v.SynthBass(bass.wave, clock.At(b, i * 0.5), beat * 0.38, bar.bass + bassPattern[i], i % 2 ? 0.22f : 0.27f);

    const bool lift = b >= 12;  // the last phrase doubles the lead an octave up with a bell
    for (const Note& n : bar.melody) {
      const double start = clock.At(b, n.beat), len = n.len * beat * 0.9;
      v.Lead(lead.wave, start, len, n.midi, 0.15f, 0.f);
      if (lift) v.Bell(lead.wave, start, len, n.midi + 12, 0.07f, 0.25f);
    }

    for (int i = 0; i < 4; ++i) v.Kick(drums.wave, clock.At(b, i), 0.42f);
    v.Clap(drums.wave, clock.At(b, 1), 0.3f, 0.f);
    v.Clap(drums.wave, clock.At(b, 3), 0.3f, 0.f);
    // Skips the sixteenths at i = 2, 6, 10 and 14, the half-beat positions, because the next loop
    // places its own hats there.
    for (int i = 0; i < 16; ++i)
      if (i % 4 != 2) v.Hat(drums.wave, clock.At(b, i * 0.25), i % 2 ? 0.05f : 0.09f, 0.35f, false);
    // The last one, at beat 3.5, is an open hat, which rings across the bar line and is played
    // softer.
    for (int i = 0; i < 4; ++i) v.Hat(drums.wave, clock.At(b, i + 0.5), i == 3 ? 0.06f : 0.1f, 0.35f, i == 3);
    // Four sixteenths on the last beat grow from 0.1 to 0.25 in velocity.
    if (b == 7 || b == count - 1)  // turnaround fill
      for (int i = 0; i < 4; ++i) v.Snare(drums.wave, clock.At(b, 3 + i * 0.25), 0.1f + 0.05f * i, -0.15f);
  }

  // Must follow the bar loop, since it reads the finished lead bus with its bells and wrapped
  // tails. Three quarters of a beat is about 0.357 s at 126 bpm. As a bus of its own, the result
  // gets a level apart from the lead's.
  Bus echoes{Echo(beat * 0.75, 0.32f).Process(lead.wave), 0.35f, 0.3f};
  return Finish({&pads, &plucks, &bass, &lead, &echoes, &drums}, 0.55f, 0.19f);
}

}  // namespace Tilora::Synth
