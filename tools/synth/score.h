#pragma once
// The score as read from its text file: instruments, tracks, chord names,
// patterns of rows and the order in which the patterns play.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

struct ScoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// key=value settings of an instrument, a track or an effect, read on demand.
struct Settings {
  std::map<std::string, std::string> values;

  double Number(const std::string& key, double fallback) const;
  std::string Text(const std::string& key, const std::string& fallback) const;
};

struct Instrument {
  std::string name;
  std::string kind;  // kick, snare, hat, clap, crash, tom, riser or synth
  Settings settings;
};

struct Track {
  std::string name;
  int instrument = 0;
  Settings settings;  // gain (dB), pan (-1..1), delay and reverb sends, duck
};

// What one row of one track asks for.
struct Cell {
  enum class Kind { kHold, kOff, kNotes };
  Kind kind = Kind::kHold;
  std::vector<double> notes;  // MIDI note numbers; drums without a pitch use 60
  double velocity = 1.0;
};

// A straight line from `from` to `to` over the whole pattern; the value then
// stays where it ended until another pattern moves it.
struct Ramp {
  int track = -1;         // -1: the master bus
  std::string parameter;  // level (0..1) or bright (octaves added to cutoffs)
  double from = 0.0, to = 0.0;
};

struct Pattern {
  std::string name;
  int rows = 16;
  std::map<int, std::vector<Cell>> cells;  // by track
  std::vector<Ramp> ramps;
};

struct Score {
  int sample_rate = 44100;
  int row_samples = 6300;
  Settings master, delay, reverb;
  std::vector<Instrument> instruments;
  std::vector<Track> tracks;
  std::map<std::string, std::vector<double>> chords;
  std::vector<Pattern> patterns;
  std::vector<int> order;  // indices into patterns

  long TotalRows() const;
  long TotalSamples() const { return TotalRows() * row_samples; }
};

// Reads a score; a mistake throws ScoreError naming the line.
Score ParseScore(std::string_view text);

// "A3" -> 57, "C#4" -> 61, "Bb2" -> 46; throws ScoreError on anything else.
double ParseNoteName(std::string_view name);

}  // namespace synth
