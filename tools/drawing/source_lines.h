#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace drawing {

struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One statement of a drawing source: its keyword, its words (a quoted text
// stays one word, without its quotes) and the line it starts on. A line that
// begins with blanks continues the statement above it; '#' starts a comment.
struct Statement {
  std::string keyword;
  std::vector<std::string> words;
  std::vector<bool> quoted;
  int line = 0;
};

std::vector<Statement> SplitStatements(const std::string& text);

}  // namespace drawing
