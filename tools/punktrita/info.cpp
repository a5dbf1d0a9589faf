// punktrita info: per animation file, the figures a drawing maker checks
// before shipping (size, canvas, frames, and per frame its values, markers,
// strokes, points and coordinate ranges), in a readable table or as TSV.

#include <cstdio>
#include <exception>
#include <iomanip>
#include <ostream>
#include <string>

#include "anim/punkt_rita_ani.h"
#include "tools/drawing/anim_file.h"
#include "tools/punktrita/frame_stats.h"
#include "tools/punktrita/subcommands.h"

namespace {

// Example: 3 and 250 give "3..250".
std::string Range(std::uint32_t low, std::uint32_t high) {
  return std::to_string(low) + ".." + std::to_string(high);
}

void PrintTable(const std::string& file, const PunktRitaAni& ani,
                const std::vector<FrameStats>& frames, std::ostream& out) {
  out << file << ": " << ani.Data.Size() << " bytes, canvas " << ani.Width << " x " << ani.Height
      << ", " << frames.size() << (frames.size() == 1 ? " frame\n" : " frames\n");
  // The header's column widths match the setw widths used for each row below: 5, 6, 18, 19, 6, 11
  // and 11.
  out << "  frame  values  stroke-end markers  strokes with points  points      x range      y "
         "range\n";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const FrameStats& f = frames[i];
    // A frame without points shows "-" for its ranges, because xmin to ymax are meaningful only
    // when points > 0.
    const bool empty = f.points == 0;
    out << "  " << std::setw(5) << i << "  " << std::setw(6) << f.values << "  " << std::setw(18)
        << f.markers << "  " << std::setw(19) << f.strokes << "  " << std::setw(6) << f.points
        << "  " << std::setw(11) << (empty ? "-" : Range(f.xmin, f.xmax)) << "  " << std::setw(11)
        << (empty ? "-" : Range(f.ymin, f.ymax)) << "\n";
  }
}

void PrintTsv(const std::string& file, const PunktRitaAni& ani,
              const std::vector<FrameStats>& frames, std::ostream& out) {
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const FrameStats& f = frames[i];
    // Each row repeats the file-level figures, so a row can be read on its own. A file with no
    // frames adds no rows.
    out << file << '\t' << ani.Data.Size() << '\t' << ani.Width << '\t' << ani.Height << '\t'
        << frames.size() << '\t' << i << '\t' << f.values << '\t' << f.markers << '\t' << f.strokes
        << '\t' << f.points;
    if (f.points == 0) {
      // Four empty fields keep every row at the header's 14 columns.
      out << "\t\t\t\t\n";
    } else {
      out << '\t' << f.xmin << '\t' << f.xmax << '\t' << f.ymin << '\t' << f.ymax << '\n';
    }
  }
}

}  // namespace

int InfoCommand(const InfoOptions& options, std::ostream& out, std::ostream& err) {
  // The header is written once before any file is read, even if every file then fails.
  if (options.tsv) {
    out << "file\tbytes\twidth\theight\tframes\tframe\tvalues\tmarkers\tstrokes\tpoints"
           "\txmin\txmax\tymin\tymax\n";
  }
  int status = 0;
  bool first = true;
  for (const std::string& file : options.files) {
    try {
      PunktRitaAni ani =
          PunktRitaAni::FromBytes(tools::ReadBoundedFile(file, drawing::kAnimationFile));
      const std::vector<FrameStats> frames = CountFrames(ani);
      if (options.tsv) {
        PrintTsv(file, ani, frames, out);
      } else {
        // `first` counts only tables actually printed, so a failed file adds no blank line.
        if (!first) out << "\n";
        PrintTable(file, ani, frames, out);
        first = false;
      }
    } catch (const tools::InputError& error) {  // names the file itself
      // Flushing first keeps the error after the output written so far when both streams go to one
      // terminal.
      out.flush();
      err << error.what() << "\n";
      status = 1;
    } catch (const std::exception& error) {
      // Keep going: one bad drawing should not hide the figures of the others.
      out.flush();
      err << file << ": " << error.what() << "\n";
      status = 1;
    }
  }
  // The status is 1 if any file failed, even when the others were printed.
  return status;
}
