/*
 * Reads the score's line-based text into a Score. Each line is split into words, with any word
 * starting with '#' ending it. A Parser fed one line at a time either adds top-level definitions
 * or, between a pattern line and its end, collects that pattern's cells and ramps. Names are
 * resolved as they are read, so instruments must precede the tracks that play them, tracks and
 * chords the patterns using them, and patterns the order lines naming them. Any ScoreError raised
 * on a line is rethrown with its line number.
 */
#include "tools/synth/score.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>

namespace synth {

// The whole value must parse: "0.5" gives 0.5, while "0.5dB" or an empty value throws naming the
// key; a missing key returns fallback.
double Settings::Number(const std::string& key, double fallback) const {
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  double value = 0.0;
  const char* begin = it->second.data();
  const char* end = begin + it->second.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end)
    throw ScoreError("setting " + key + "=" + it->second + " is not a number");
  return value;
}

std::string Settings::Text(const std::string& key, const std::string& fallback) const {
  auto it = values.find(key);
  return it == values.end() ? fallback : it->second;
}

// Counts each order entry, so a pattern played twice adds its rows twice.
long Score::TotalRows() const {
  long rows = 0;
  for (int index : order) rows += patterns[index].rows;
  return rows;
}

double ParseNoteName(std::string_view name) {
  // Semitone of each letter within its octave, indexed by letter minus 'A'.
  static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
    throw ScoreError("not a note: " + std::string(name));
  int semitone = kSteps[name[0] - 'A'];
  size_t pos = 1;
  // One sharp or flat at most; these may cross the octave, so "Cb4" gives 59 and "B#3" gives 60.
  if (name[pos] == '#') {
    ++semitone;
    ++pos;
  } else if (name[pos] == 'b') {
    --semitone;
    ++pos;
  }
  int octave = 0;
  const char* begin = name.data() + pos;
  const char* end = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(begin, end, octave);
  // The octave must be 0 to 8 and end the name; a bare "C#" leaves nothing to read and throws.
  if (ec != std::errc() || ptr != end || octave < 0 || octave > 8)
    throw ScoreError("not a note: " + std::string(name));
  return 12.0 * (octave + 1) + semitone;
}

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  // A comment starts with a word that begins with '#'; "C#4" is a note, not a comment.
  std::istringstream in(line);
  // Words after the comment word are dropped too.
  for (std::string word; in >> word && word[0] != '#';) words.push_back(word);
  return words;
}

class Parser {
 public:
  Score Run(std::string_view text) {
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
      // Blank and comment lines are counted as well, so error numbers match the file.
      ++line_number_;
      try {
        Line(Words(line));
      } catch (const ScoreError& error) {
        throw ScoreError("line " + std::to_string(line_number_) + ": " + error.what());
      }
    }
    // A file that ends inside a pattern, or has no order line, is rejected.
    if (pattern_) throw ScoreError("pattern " + pattern_->name + " has no end");
    if (score_.order.empty()) throw ScoreError("the score has no order list");
    return std::move(score_);
  }

 private:
  void Line(const std::vector<std::string>& words) {
    if (words.empty()) return;
    const std::string& head = words[0];
    // Inside a pattern every line but "end" is read as a track or ramp line, so top-level keywords
    // there are taken as track names.
    if (pattern_) {
      if (head == "end") {
        score_.patterns.push_back(std::move(*pattern_));
        pattern_.reset();
      } else {
        PatternLine(words);
      }
      return;
    }
    if (head == "rate" && words.size() == 2) {
      score_.sample_rate = WholeNumber(words[1]);
    } else if (head == "row" && words.size() == 2) {
      score_.row_samples = WholeNumber(words[1]);
    } else if (head == "master" || head == "delay" || head == "reverb") {
      Settings& settings = head == "master"  ? score_.master
                           : head == "delay" ? score_.delay
                                             : score_.reverb;
      ReadSettings(words, 1, settings);
    } else if (head == "instrument" && words.size() >= 2) {
      Instrument instrument{words[1], "", {}};
      ReadSettings(words, 2, instrument.settings);
      instrument.kind = instrument.settings.Text("kind", "");
      if (instrument.kind.empty()) throw ScoreError("instrument " + words[1] + " has no kind");
      score_.instruments.push_back(std::move(instrument));
    } else if (head == "track" && words.size() >= 2) {
      Track track{words[1], -1, {}};
      ReadSettings(words, 2, track.settings);
      const std::string instrument = track.settings.Text("instrument", "");
      // There is no break here, so when instruments share a name the last one defined wins.
      for (size_t i = 0; i < score_.instruments.size(); ++i) {
        if (score_.instruments[i].name == instrument) track.instrument = static_cast<int>(i);
      }
      if (track.instrument < 0)
        throw ScoreError("track " + words[1] + " plays unknown instrument '" + instrument + "'");
      score_.tracks.push_back(std::move(track));
    } else if (head == "chord" && words.size() >= 4 && words[2] == "=") {
      std::vector<double> notes;
      for (size_t i = 3; i < words.size(); ++i) notes.push_back(ParseNoteName(words[i]));
      // Redefining a chord replaces it, but cells already read keep the notes they were expanded
      // to.
      score_.chords[words[1]] = notes;
    } else if (head == "pattern" && (words.size() == 2 || words.size() == 3)) {
      pattern_ = Pattern{words[1], words.size() == 3 ? WholeNumber(words[2]) : 16, {}, {}};
      if (pattern_->rows < 1 || pattern_->rows > 64)
        throw ScoreError("pattern length must be 1 to 64 rows");
    } else if (head == "order") {
      for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "|") continue;
        // If two patterns share a name, FindPattern returns the first, so order lines always play
        // the earlier one.
        score_.order.push_back(FindPattern(words[i]));
      }
    } else {
      throw ScoreError("cannot read '" + head + "' here");
    }
  }

  void PatternLine(const std::vector<std::string>& words) {
    // The word master stands for the master bus, which takes ramps but no notes.
    const int track = words[0] == "master" ? -1 : FindTrack(words[0]);
    if (words.size() >= 2 && words[1] == "~") {
      if (words.size() != 5) throw ScoreError("a ramp reads: TRACK ~ PARAMETER FROM TO");
      if (words[2] != "level" && words[2] != "bright")
        throw ScoreError("unknown ramp parameter " + words[2]);
      pattern_->ramps.push_back({track, words[2], Number(words[3]), Number(words[4])});
      return;
    }
    if (track < 0) throw ScoreError("the master bus plays no notes");
    std::vector<Cell> cells;
    for (size_t i = 1; i < words.size(); ++i) {
      if (words[i] != "|") cells.push_back(ReadCell(words[i]));
    }
    // The count leaves out '|' separators and must match the pattern's rows exactly.
    if (static_cast<int>(cells.size()) != pattern_->rows) {
      throw ScoreError("track " + words[0] + " has " + std::to_string(cells.size()) +
                       " rows, pattern " + pattern_->name + " has " +
                       std::to_string(pattern_->rows));
    }
    // A track gets one cell line per pattern but may have any number of ramp lines.
    if (pattern_->cells.count(track))
      throw ScoreError("track " + words[0] + " appears twice in pattern " + pattern_->name);
    pattern_->cells[track] = std::move(cells);
  }

  Cell ReadCell(const std::string& word) {
    Cell cell;
    // A dot keeps the default hold kind.
    if (word == ".") return cell;
    if (word == "-") {
      cell.kind = Cell::Kind::kOff;
      return cell;
    }
    cell.kind = Cell::Kind::kNotes;
    std::string name = word;
    if (auto colon = word.find(':'); colon != std::string::npos) {
      name = word.substr(0, colon);
      const int level = WholeNumber(word.substr(colon + 1));
      if (level < 1 || level > 9) throw ScoreError("velocity in '" + word + "' must be 1 to 9");
      // A digit from 1 to 9 maps to level/9: ":9" is full, ":3" about 0.33.
      cell.velocity = level / 9.0;
    }
    if (name == "x") {
      cell.notes = {60.0};
    } else if (name == "o") {
      cell.notes = {60.0};
      // "o" scales the velocity by 0.45, so "o:9" gives 0.45.
      cell.velocity *= 0.45;
    } else {
      // Notes and chord names joined by '+' sound together: "E5+E6", "Am+A2".
      for (size_t begin = 0; begin <= name.size();) {
        // npos is clamped to the end, and after the last part begin passes size(), ending the
        // loop; an empty part, as in "A3+", reaches ParseNoteName and throws.
        const size_t end = std::min(name.find('+', begin), name.size());
        const std::string part = name.substr(begin, end - begin);
        // Chord names are tried first, so a chord named like a note shadows it; with Am = A3 C4
        // E4, "Am+A2" gives 57, 60, 64, 45.
        if (auto chord = score_.chords.find(part); chord != score_.chords.end()) {
          cell.notes.insert(cell.notes.end(), chord->second.begin(), chord->second.end());
        } else {
          cell.notes.push_back(ParseNoteName(part));
        }
        begin = end + 1;
      }
    }
    return cell;
  }

  void ReadSettings(const std::vector<std::string>& words, size_t first, Settings& settings) {
    for (size_t i = first; i < words.size(); ++i) {
      const auto eq = words[i].find('=');
      // The key must be non-empty; the value may be empty or hold more '=' signs, since the split
      // is at the first one.
      if (eq == std::string::npos || eq == 0)
        throw ScoreError("expected key=value, found '" + words[i] + "'");
      settings.values[words[i].substr(0, eq)] = words[i].substr(eq + 1);
    }
  }

  // Returns the first track with that name.
  int FindTrack(const std::string& name) const {
    for (size_t i = 0; i < score_.tracks.size(); ++i) {
      if (score_.tracks[i].name == name) return static_cast<int>(i);
    }
    throw ScoreError("unknown track " + name);
  }

  int FindPattern(const std::string& name) const {
    for (size_t i = 0; i < score_.patterns.size(); ++i) {
      if (score_.patterns[i].name == name) return static_cast<int>(i);
    }
    throw ScoreError("unknown pattern " + name);
  }

  static int WholeNumber(const std::string& word) {
    int value = 0;
    // The whole word must be an integer in int range; a leading '+' or spaces make it throw.
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || ptr != word.data() + word.size())
      throw ScoreError("not a whole number: " + word);
    return value;
  }

  static double Number(const std::string& word) {
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || ptr != word.data() + word.size())
      throw ScoreError("not a number: " + word);
    return value;
  }

  Score score_;
  // The pattern being read, from its pattern line to its end; empty at top level.
  std::optional<Pattern> pattern_;
  int line_number_ = 0;
};

}  // namespace

// Each call uses a fresh Parser, so nothing carries over between scores.
Score ParseScore(std::string_view text) { return Parser().Run(text); }

}  // namespace synth
