/*
 * Renders single notes through RenderNote for each instrument kind and checks where their energy
 * falls. It also checks that unknown kinds or waves throw ScoreError, and that high voices alias
 * less than a bare oscillator. Make builds an Instrument from a kind and a parameter map. Energy
 * gives mean power over a frame range, which the tests compare before the note, while it is held
 * and after release.
 */
#include "tools/synth/instruments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/music/spectrum.h"
#include "tools/synth/score.h"

namespace {

// The map is taken by value so the kind key can be added to it; the kind also fills the
// Instrument's first two fields.
synth::Instrument Make(const std::string& kind, std::map<std::string, std::string> values) {
  values["kind"] = kind;
  return {kind, kind, {values}};
}

// Mean of left² + right² per frame over [from, to); to must exceed from.
double Energy(const synth::StereoBuffer& b, long from, long to) {
  double sum = 0.0;
  for (long i = from; i < to; ++i) sum += b.left[i] * b.left[i] + b.right[i] * b.right[i];
  return sum / static_cast<double>(to - from);
}

// Every kind of voice sounds from its start, not before, and dies away after
// its key is released; held voices with sustain keep sounding while held.
TEST(Instruments, EveryKindSoundsWhereItIsPlacedAndDiesAway) {
  const struct {
    synth::Instrument instrument;
    bool holds;  // keeps sounding while the key is down
  } cases[] = {
      {Make("kick", {}), false},
      {Make("snare", {}), false},
      {Make("hat", {}), false},
      {Make("crash", {{"decay", "0.4"}}), false},
      {Make("clap", {}), false},
      {Make("tom", {}), false},
      {Make("riser", {}), true},
      {Make("synth", {{"sustain", "0.7"}, {"unison", "5"}, {"vibrato", "20"}, {"glide", "0.05"}}),
       true},
      {Make("synth", {{"sustain", "0"}, {"decay", "0.1"}, {"wave", "square"}, {"filter", "bp"}}),
       false},
      {Make("synth",
            {{"wave", "tri"}, {"mix2", "0.5"}, {"wave2", "sine"}, {"sub", "0.5"}, {"drive", "2"}}),
       true},
  };
  // The note starts a tenth of a second in and is held for one second; the four-second buffer
  // leaves its last half second, from 3.5 s, long after release.
  const long start = kRate / 10, gate = kRate;
  const synth::Automation bright(0.0);
  for (const auto& c : cases) {
    synth::StereoBuffer out(4 * kRate);
    synth::Rng noise(7);
    synth::NoteEvent note{start, gate, {57.0}, 1.0, 50.0};
    synth::RenderNote(c.instrument, note, bright, kRate, noise, out);
    const std::string& kind = c.instrument.kind;
    // Exactly zero before the start: no voice may put anything ahead of its note.
    EXPECT_EQ(Energy(out, 0, start), 0.0) << kind;
    const double early = Energy(out, start, start + kRate / 5);
    // The last tenth of a second before the key is released.
    const double held_end = Energy(out, start + gate - kRate / 10, start + gate);
    const double after = Energy(out, out.Length() - kRate / 2, out.Length());
    EXPECT_GT(early + held_end, 1e-4) << kind;
    if (c.holds) {
      EXPECT_GT(held_end, 1e-4) << kind << " fell silent while held";
    }
    // The tail limit is relative to the note's own power, so a loud kind and a quiet kind face the
    // same ratio of one millionth.
    EXPECT_LT(after, 1e-6 * (early + held_end)) << kind << " does not die away";
    // Every sample must be finite; a NaN or infinity from a filter or drive stage stops the test
    // at once.
    for (long i = 0; i < out.Length(); ++i) ASSERT_TRUE(std::isfinite(out.left[i])) << kind;
  }
}

TEST(Instruments, UnknownKindsAndWavesAreScoreErrors) {
  synth::StereoBuffer out(1000);
  synth::Rng noise(1);
  const synth::Automation bright(0.0);
  const synth::NoteEvent note{0, 100, {60.0}, 1.0, -1.0};
  EXPECT_THROW(synth::RenderNote(Make("gong", {}), note, bright, kRate, noise, out),
               synth::ScoreError);
  EXPECT_THROW(
      synth::RenderNote(Make("synth", {{"wave", "noise"}}), note, bright, kRate, noise, out),
      synth::ScoreError);
}

// High voices run at twice the rate and are decimated: a held saw aliases far
// less than the bare band-limited oscillator does at the same pitch.
TEST(Instruments, HighVoicesAliasLessThanTheirOscillatorAlone) {
  // MIDI notes paired with their frequencies: 69 is 440 Hz and each 12 steps doubles it, so 93 is
  // 1760 Hz and 105 is 3520 Hz.
  for (const auto& [midi, freq] : {std::pair{93.0, 1760.0}, std::pair{105.0, 3520.0}}) {
    // Filter wide open with no resonance or key tracking, near-instant attack and full sustain, so
    // the voice is a steady saw and only its aliasing differs from the bare oscillator.
    const synth::Instrument saw = Make("synth", {{"wave", "saw"},
                                                 {"cutoff", "20000"},
                                                 {"res", "0"},
                                                 {"keytrack", "0"},
                                                 {"attack", "0.001"},
                                                 {"sustain", "1"}});
    synth::StereoBuffer out(2 * kRate);
    synth::Rng noise(3);
    const synth::Automation bright(0.0);
    synth::RenderNote(saw, {0, 2 * kRate, {midi}, 1.0, -1.0}, bright, kRate, noise, out);
    // One second from 0.2 s on: the note is steady there.
    const std::vector<double> voice(out.left.begin() + kRate / 5,
                                    out.left.begin() + kRate / 5 + kRate);
    synth::Oscillator bare;
    std::vector<double> alone(kRate);
    for (double& v : alone) v = bare.Next(synth::Wave::kSaw, freq, kRate);
    const double voice_db = AliasingDb(voice, freq), alone_db = AliasingDb(alone, freq);
    std::printf("%.0f Hz aliasing: voice %.1f dB, bare PolyBLEP saw %.1f dB\n", freq, voice_db,
                alone_db);
    // The rendered voice must alias at least 10 dB less than the oscillator alone at the same
    // frequency.
    EXPECT_LT(voice_db, alone_db - 10.0);
  }
}

}  // namespace
