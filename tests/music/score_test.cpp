/*
 * Tests the score text reader and the note-name parser. A score text declares instruments, tracks
 * and chords, then patterns and order lines, and parsing yields a Score. A Score has patterns made
 * of per-track cell rows and ramps, an order list of pattern indices, and tracks whose settings
 * are read as numbers only when asked. Errors come back as ScoreError, whose message names the
 * 1-based line where it can.
 */
#include "tools/synth/score.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using synth::ParseNoteName;
using synth::ParseScore;
using synth::ScoreError;

const std::string kHeader =
    "instrument k kind=kick\n"
    "instrument s kind=synth wave=saw\n"
    "track drums instrument=k\n"
    "track keys instrument=s gain=-6\n"
    "chord Am = A3 C4 E4\n";

// Note names give MIDI numbers as doubles, with C4 at 60 and A4 at 69, and sharps and flats
// meeting on the same number (C#4 and Db4 both give 61).
TEST(NoteNames, MapToMidiNumbers) {
  struct Case {
    const char* name;
    double midi;
  } cases[] = {{"A4", 69},  {"C4", 60}, {"C#4", 61}, {"Db4", 61},
               {"Bb2", 46}, {"B3", 59}, {"C0", 12},  {"G8", 115}};
  for (const Case& c : cases) EXPECT_EQ(ParseNoteName(c.name), c.midi) << c.name;
  // Refused names: a letter outside A to G, a missing octave, octave 9 (G8, 115, is accepted), a
  // lowercase letter, an unknown accidental and trailing text.
  for (const char* bad : {"H4", "A", "A9", "a4", "C#", "Cx4", "A4b"})
    EXPECT_THROW(ParseNoteName(bad), ScoreError) << bad;
}

TEST(ScoreReader, ReadsPatternsChordsVelocitiesAndHalfPatterns) {
  // A pattern line with no row count gets 16 rows, as "full" shows. "|" only groups cells, and
  // text after "#" is ignored.
  const synth::Score score = ParseScore(kHeader +
                                        "pattern full   # a comment after the header\n"
                                        "  drums x . o . | x:5 . . . | x . . . | x . . .\n"
                                        "  keys  Am . . - | C#4 . . . | E5+E6+Am . . . | . . . .\n"
                                        "  keys  ~ bright -1 0.5\n"
                                        "end\n"
                                        "pattern half 8\n"
                                        "  drums x x x x | x x x x\n"
                                        "end\n"
                                        "order full half\n"
                                        "order full\n");
  ASSERT_EQ(score.patterns.size(), 2u);
  // Each order line appends to the list, so "full half" then "full" gives {0, 1, 0}.
  EXPECT_EQ(score.order, (std::vector<int>{0, 1, 0}));
  // 16 + 8 + 16 rows from the order list.
  EXPECT_EQ(score.TotalRows(), 40);
  EXPECT_EQ(score.TotalSamples(), 40 * 6300);
  const auto& keys = score.patterns[0].cells.at(1);
  ASSERT_EQ(keys.size(), 16u);
  // The chord name expands to its declared notes: A3 C4 E4 are 57, 60 and 64.
  EXPECT_EQ(keys[0].notes, (std::vector<double>{57, 60, 64}));
  EXPECT_EQ(keys[3].kind, synth::Cell::Kind::kOff);
  EXPECT_EQ(keys[4].notes, (std::vector<double>{61}));
  // Notes joined by "+" keep their written order, so E5, E6 and then the Am chord's notes give 76,
  // 88, 57, 60, 64.
  EXPECT_EQ(keys[8].notes, (std::vector<double>{76, 88, 57, 60, 64}));
  EXPECT_EQ(keys[1].kind, synth::Cell::Kind::kHold);
  const auto& drums = score.patterns[0].cells.at(0);
  EXPECT_DOUBLE_EQ(drums[0].velocity, 1.0);
  // "o" is a softer hit than "x", below half velocity.
  EXPECT_LT(drums[2].velocity, 0.5);
  // "x:5" scales the digit by 9, so 5 gives 5/9. A digit of 0 is rejected, as the error cases
  // show.
  EXPECT_DOUBLE_EQ(drums[4].velocity, 5.0 / 9.0);
  ASSERT_EQ(score.patterns[0].ramps.size(), 1u);
  EXPECT_EQ(score.patterns[0].ramps[0].parameter, "bright");
  EXPECT_EQ(score.patterns[0].ramps[0].from, -1.0);
  EXPECT_EQ(score.tracks[1].settings.Number("gain", 0), -6.0);
  // A key missing from a track's settings gives back the caller's default.
  EXPECT_EQ(score.tracks[0].settings.Number("gain", 3.5), 3.5);
}

TEST(ScoreReader, RejectsMistakesNamingTheLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"short row line", kHeader + "pattern p\n drums x . .\nend\norder p\n",
       "line 7: track drums has 3 rows"},
      {"unknown track", kHeader + "pattern p 1\n bass x\nend\norder p\n",
       "line 7: unknown track bass"},
      {"unknown pattern", kHeader + "order nowhere\n", "line 6: unknown pattern nowhere"},
      {"velocity out of range", kHeader + "pattern p 1\n drums x:0\nend\norder p\n",
       "must be 1 to 9"},
      {"unterminated pattern", kHeader + "pattern p 1\n drums x\n", "pattern p has no end"},
      {"no order", kHeader, "no order list"},
      {"track twice", kHeader + "pattern p 1\n drums x\n drums x\nend\norder p\n", "appears twice"},
      {"bad ramp", kHeader + "pattern p 1\n keys ~ wobble 0 1\nend\norder p\n",
       "unknown ramp parameter"},
      {"unknown instrument", "track t instrument=none\n", "unknown instrument 'none'"},
      {"instrument without kind", "instrument i wave=saw\n", "has no kind"},
      {"not a setting", "instrument i kind=kick loud\n", "expected key=value"},
      {"stray word", "tempo 120\n", "cannot read 'tempo'"},
  };
  for (const Case& c : cases) {
    try {
      ParseScore(c.text);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const ScoreError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
}

TEST(ScoreReader, NumericSettingsMustBeNumbers) {
  // The track declared after the order line parses, and its non-numeric gain is only caught when
  // Number reads it.
  const synth::Score score =
      ParseScore(kHeader + "pattern p 1\n drums x\nend\norder p\ntrack t instrument=k gain=loud\n");
  EXPECT_THROW(score.tracks[2].settings.Number("gain", 0), ScoreError);
}

}  // namespace
