/*
 * Reads a Hershey .jhf face into a fixed table of 95 glyphs for the characters 32 to 126. Load
 * reads the file through a bounded reader and turns its input errors into FontError. Parse takes
 * each non-empty line as the next glyph in order and stops reading after the 95th. For maps a
 * character to its slot in the table.
 */
#include "tools/drawing/hershey.h"

#include <sstream>

#include "tools/input/bounded_file.h"

namespace drawing {
namespace {

Glyph ParseGlyph(const std::string& line, const std::string& where) {
  // Columns 0-4: glyph number; 5-7: pair count (bounds included); then pairs.
  if (line.size() < 10) throw FontError(where + ": glyph line too short");
  // The pair count sits in columns 5-7 and must be digits padded with spaces, so stoi never sees
  // stray text.
  const std::string count = line.substr(5, 3);
  if (count.find_first_not_of(' ') == std::string::npos ||
      count.find_first_not_of(" 0123456789") != std::string::npos)
    throw FontError(where + ": glyph line without a pair count");
  const int pairs = std::stoi(count);
  // The first pair holds the left and right bounds and is included in pairs; the remaining pairs -
  // 1 are pen positions.
  if (line.size() < 8 + 2 * static_cast<std::size_t>(pairs))
    throw FontError(where + ": glyph line shorter than its pair count");
  Glyph glyph;
  glyph.left = line[8] - 'R';
  glyph.right = line[9] - 'R';
  Polyline stroke;
  for (int i = 1; i < pairs; ++i) {
    const char cx = line[8 + 2 * i], cy = line[9 + 2 * i];
    // A space-R pair lifts the pen: the stroke so far is closed and a new one begins. Empty
    // strokes are dropped.
    if (cx == ' ' && cy == 'R') {
      if (!stroke.empty()) glyph.strokes.push_back(std::move(stroke));
      stroke.clear();
      continue;
    }
    stroke.push_back({static_cast<double>(cx - 'R'), static_cast<double>(cy - 'R')});
  }
  if (!stroke.empty()) glyph.strokes.push_back(std::move(stroke));
  return glyph;
}

}  // namespace

HersheyFont HersheyFont::Load(const std::string& path) {
  try {
    return Parse(tools::ReadBoundedText(path), path);
  } catch (const tools::InputError& e) {
    throw FontError(e.what());
  }
}

HersheyFont HersheyFont::Parse(const std::string& text, const std::string& name) {
  HersheyFont font;
  std::istringstream lines(text);
  std::string line;
  std::size_t index = 0;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (index >= font.glyphs_.size()) break;
    // Error messages name the glyph by its character code, index + 32.
    font.glyphs_[index] = ParseGlyph(line, name + " glyph " + std::to_string(index + 32));
    ++index;
  }
  if (index < font.glyphs_.size())
    throw FontError(name + ": holds " + std::to_string(index) + " glyphs, 95 expected");
  return font;
}

const Glyph& HersheyFont::For(char c) const {
  const int code = static_cast<unsigned char>(c);
  // Codes outside printable ASCII, including bytes above 127 after the unsigned cast, use slot 31,
  // which is '?' (63 - 32).
  if (code < 32 || code > 126) return glyphs_['?' - 32];
  return glyphs_[static_cast<std::size_t>(code - 32)];
}

}  // namespace drawing
