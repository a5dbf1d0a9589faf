#pragma once

#include <string>

#include "tools/drawing/anim_file.h"

namespace drawing {

// Where the single-stroke faces are read from at build time.
inline constexpr const char* kDefaultFontDir = "/usr/share/hershey-fonts";

// Turns the text of a drawing source into a compiled drawing. The result
// depends on nothing but the text and the font files: same source, same bytes.
// Errors (SourceError, PathError, FontError) name the offending line.
CompiledDrawing CompileSource(const std::string& text,
                              const std::string& fontDir = kDefaultFontDir);

}  // namespace drawing
