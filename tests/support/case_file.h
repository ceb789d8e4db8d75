// Reads a case file shared by the tests of several languages (accept_language_cases.txt): one
// case a line, fields separated by a tab, with \t, \n, \\ and \xHH escapes in the fields; lines
// starting with "#" and empty lines are skipped.
#ifndef QUORVEL_TESTS_SUPPORT_CASE_FILE_H
#define QUORVEL_TESTS_SUPPORT_CASE_FILE_H

#include <cstddef>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel_test {

struct CaseLine {
  std::size_t number = 0;  // in the file, from 1
  std::vector<std::string> fields;
};

inline std::string unescapedField(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    const char code = field[++i];
    if (code == 't') {
      text += '\t';
    } else if (code == 'n') {
      text += '\n';
    } else if (code == 'x' && i + 2 < field.size()) {
      text += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      text += code;
    }
  }
  return text;
}

// Returns the lines of `kind` (the first field) with their other fields unescaped. Throws
// std::runtime_error when the file cannot be read or a line has not `fields` fields after the
// kind.
inline std::vector<CaseLine> readCases(const std::string& path, const std::string& kind,
                                       std::size_t fields) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::vector<CaseLine> lines;
  std::string text;
  for (std::size_t number = 1; std::getline(file, text); ++number) {
    if (text.empty() || text[0] == '#') continue;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = text.find('\t', start);
      parts.push_back(text.substr(start, tab == std::string::npos ? tab : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (parts[0] != kind) continue;
    if (parts.size() != fields + 1) {
      throw std::runtime_error(path + " line " + std::to_string(number) + ": " +
                               std::to_string(parts.size() - 1) + " fields after \"" + kind +
                               "\", expected " + std::to_string(fields));
    }
    CaseLine line;
    line.number = number;
    for (std::size_t i = 1; i < parts.size(); ++i) line.fields.push_back(unescapedField(parts[i]));
    lines.push_back(std::move(line));
  }
  return lines;
}

// Splits a list of the case file ("a,b"; "-" for none).
inline std::vector<std::string> caseList(const std::string& field) {
  std::vector<std::string> items;
  if (field == "-") return items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = field.find(',', start);
    items.push_back(field.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

inline bool hasFlag(const std::string& flags, const std::string& flag) {
  for (const std::string& item : caseList(flags)) {
    if (item == flag) return true;
  }
  return false;
}

}  // namespace quorvel_test

#endif  // QUORVEL_TESTS_SUPPORT_CASE_FILE_H
