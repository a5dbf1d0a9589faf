/*
 * Splits drawing source text into statements. A line that starts in column 0 opens a statement,
 * whose first word is its keyword, and indented lines add further words to the latest statement.
 * AppendWords splits on whitespace, stops at '#', and reads double-quoted words with backslash
 * escapes, recording for each word whether it was quoted.
 */
#include "tools/drawing/source_lines.h"

#include <cctype>
#include <sstream>

namespace drawing {
namespace {

void AppendWords(const std::string& line, int number, Statement& statement) {
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // '#' ends the line only between words or after a bare word; inside quotes it is part of the
    // word.
    if (c == '#') return;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          word += line[i + 1];
          i += 2;
        } else if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          word += line[i++];
        }
      }
      if (!closed) throw SourceError("line " + std::to_string(number) + ": unclosed quote");
      statement.words.push_back(word);
      statement.quoted.push_back(true);
      continue;
    }
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#')
      word += line[i++];
    statement.words.push_back(word);
    statement.quoted.push_back(false);
  }
}

}  // namespace

std::vector<Statement> SplitStatements(const std::string& text) {
  std::vector<Statement> statements;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    // Blank lines and comment-only lines, indented or not, are skipped and do not end the current
    // statement.
    if (first == std::string::npos || line[first] == '#') continue;
    if (first > 0) {
      if (statements.empty())
        throw SourceError("line " + std::to_string(number) + ": continuation without a statement");
      AppendWords(line, number, statements.back());
      continue;
    }
    Statement statement;
    // line records where the statement began; words from continuation lines keep this number.
    statement.line = number;
    AppendWords(line, number, statement);
    // The keyword is taken out of words, and its quoted flag with it, so the two lists stay
    // aligned.
    statement.keyword = statement.words.front();
    statement.words.erase(statement.words.begin());
    statement.quoted.erase(statement.quoted.begin());
    statements.push_back(std::move(statement));
  }
  return statements;
}

}  // namespace drawing
