/*
 * Reads one log line in the configured format into a record holding a header value, a request
 * count and perhaps a time, or says in words why the line is refused. LogLineReader::read resets
 * the record and hands the line to the reader of its format; the combined and JSON readers decode
 * into strings the reader owns, and the record's header is a view of them. JSON goes through a
 * strict recursive reader that checks the whole line but keeps two top-level members at most.
 * lookOf uses the same combined-format helpers to guess which format a line has.
 */
#include "report/log_format.h"

#include "input/tag_input.h"
#include "report/log_time.h"

namespace quorvel_tool {

const std::vector<std::string> kInputFormats = {"plain", "counted", "combined", "jsonl"};

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Gives -1 for a byte that is no hex digit; callers test for that before they combine digits.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a count without leading zeros; returns an empty string or why it cannot be read.
std::string readCount(std::string_view digits, std::uint64_t& count) {
  // Refuses "007" but lets a lone "0" through, which the zero check below then refuses with its
  // own reason.
  if (digits.size() > 1 && digits.front() == '0') {
    return "the count " + quoted(std::string(digits)) + " has a leading zero";
  }
  std::uint64_t value = 0;
  for (const char c : digits) {
    // The limit is checked after each digit, so the value is at most 10^12 before it is multiplied
    // and cannot overflow 64 bits, however long the run of digits is.
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > kMaxCount) return "the count is larger than " + std::to_string(kMaxCount);
  }
  if (value == 0) return "the count is 0";
  // Stored only once every check has passed: on a refusal the caller's count keeps its earlier
  // value.
  count = value;
  return {};
}

// ---- The combined log format ------------------------------------------------------------------

// The fields after the time of a combined-format line: how many are quoted, and the last one.
struct CombinedFields {
  std::size_t quoted = 0;
  bool lastQuoted = false;
  std::string_view last;  // inside its quotes, still escaped
};

// Splits the fields after the time: quoted strings (in which a backslash escapes the next byte,
// as Apache writes `\"`) and runs of other bytes, separated by blanks.
std::string splitFields(std::string_view rest, CombinedFields& fields) {
  // For ` "GET / HTTP/1.1" 200 512 "-" "agent" "es"` this ends with quoted = 4, lastQuoted = true
  // and last = `es`; the unquoted 200 and 512 pass through `last` without being counted.
  std::size_t at = 0;
  const std::size_t size = rest.size();
  for (;;) {
    while (at < size && isBlank(rest[at])) ++at;
    if (at == size) return {};
    if (rest[at] == '"') {
      const std::size_t begin = ++at;
      while (at < size && rest[at] != '"') at += rest[at] == '\\' && at + 1 < size ? 2 : 1;
      // The scan steps over a backslash together with the byte after it, so a quote written `\"`
      // does not close the field. A field whose final quote is escaped therefore runs to the end
      // of the line and is refused here.
      if (at >= size) return "a quoted field is not closed";
      fields.last = rest.substr(begin, at - begin);
      fields.lastQuoted = true;
      ++fields.quoted;
      ++at;
      if (at < size && !isBlank(rest[at])) return "a quoted field is followed by more than a blank";
    } else {
      const std::size_t begin = at;
      while (at < size && !isBlank(rest[at])) ++at;
      fields.last = rest.substr(begin, at - begin);
      fields.lastQuoted = false;
    }
  }
}

// Undoes the escapes nginx (\xHH) and Apache (\" \\ \xhh \n \t ...) write in a logged value.
void unescapeLogged(std::string_view text, std::string& out) {
  // `out` is emptied before `text` is read, so `text` must not be a view of `out`.
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    const char next = text[i + 1];
    // Zero means that no one-letter escape was recognised. A `\x00` does not clash with this mark,
    // because the hex case appends its byte itself and skips the test below.
    char plain = 0;
    switch (next) {
      case '"':
      case '\\':
        plain = next;
        break;
      case 'n':
        plain = '\n';
        break;
      case 't':
        plain = '\t';
        break;
      case 'r':
        plain = '\r';
        break;
      case 'b':
        plain = '\b';
        break;
      case 'v':
        plain = '\v';
        break;
      case 'x':
        // Both hex digits must lie inside the text. `\x22` gives 2 * 16 + 2 = 34, a double quote;
        // `i` moves by 3 here and by 1 in the loop header, past all four bytes. With a bad digit
        // the backslash is kept as it stands.
        if (i + 3 < text.size() && hexValue(text[i + 2]) >= 0 && hexValue(text[i + 3]) >= 0) {
          out += static_cast<char>(hexValue(text[i + 2]) * 16 + hexValue(text[i + 3]));
          i += 3;
          continue;
        }
        break;
      default:
        break;
    }
    if (plain != 0) {
      out += plain;
      ++i;
    } else {
      // Only the backslash is consumed, and the next turn of the loop appends the byte after it,
      // so `\q` stays `\q`.
      out += c;  // not an escape: the backslash stands for itself
    }
  }
}

// Where the time of a combined-format line lies: between the first " [" and the next "]".
bool findCombinedTime(std::string_view line, std::size_t& open, std::size_t& close) {
  // On success `open` is the index of the bracket itself, not of the blank before it: in `h - - [`
  // the match is at 5 and `open` becomes 6. A line that starts with a blank is refused, since
  // nothing would stand before the time.
  open = line.find(" [");
  if (open == std::string_view::npos || open == 0 || isBlank(line.front())) return false;
  ++open;
  close = line.find(']', open);
  return close != std::string_view::npos;
}

// ---- JSON Lines -------------------------------------------------------------------------------

// A strict reader of one JSON object (RFC 8259) that keeps the values of two of its members.
// Nesting deeper than this is refused: no log shipper writes it, and the bound keeps the
// reader's recursion short.
constexpr int kMaxJsonDepth = 256;

// A recursive descent over the text with one cursor, `at_`. Each reading function starts at the
// first byte of its item and, on success, leaves the cursor just past it; on failure it returns
// false and the whole read ends. The names and output strings are held by reference, so they must
// outlive the reader, and since nothing resets the cursor an instance reads one text.
class JsonObjectReader {
 public:
  JsonObjectReader(std::string_view text, const std::string& field, const std::string& timeField,
                   std::string& header, std::string& time)
      : text_(text), field_(field), timeField_(timeField), header_(header), time_(time) {}

  // What was found of the two members.
  enum class Found { kMissing, kNull, kString, kOther };
  Found headerFound = Found::kMissing;
  Found timeFound = Found::kMissing;

  // Returns an empty string when the text is one JSON object and nothing else.
  std::string read() {
    skipBlanks();
    if (at_ >= text_.size() || text_[at_] != '{') return "not a JSON object";
    // This is the one call with `top` set, so a member of the same name inside a nested object is
    // checked but not kept.
    if (!readObject(0, true)) return error_.empty() ? "not valid JSON" : error_;
    skipBlanks();
    if (at_ != text_.size()) return "more than one JSON value on the line";
    return {};
  }

 private:
  void skipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool fail(const char* why) {
    // Keeps the first reason given. Returning false lets callers write `return fail(...)`.
    if (error_.empty()) error_ = std::string("not valid JSON: ") + why;
    return false;
  }

  // Writes one code point as one to four bytes: 0xE9 becomes 0xC0 | 3 and 0x80 | 0x29, that is C3
  // A9. The caller has already joined surrogate pairs, so no surrogate arrives here.
  static void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool readHex4(unsigned& code) {
    if (at_ + 4 > text_.size()) return fail("a \\u escape is cut short");
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hexValue(text_[at_ + i]);
      if (digit < 0) return fail("a \\u escape needs four hex digits");
      code = code * 16 + static_cast<unsigned>(digit);
    }
    // The cursor moves only after four good digits, to the byte after the escape, where readString
    // looks for the second half of a surrogate pair.
    at_ += 4;
    return true;
  }

  // Reads a string at the opening quote; decodes it into `out` when given.
  bool readString(std::string* out) {
    // The caller has already seen the opening quote. With a null `out` the string is checked just
    // as strictly but not stored.
    ++at_;  // the quote
    if (out != nullptr) out->clear();
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return fail("a control character in a string");
      if (c == '\\') {
        if (++at_ >= text_.size()) break;
        const char escape = text_[at_++];
        unsigned code = 0;
        switch (escape) {
          case '"':
          case '\\':
          case '/':
            code = static_cast<unsigned char>(escape);
            break;
          case 'b':
            code = '\b';
            break;
          case 'f':
            code = '\f';
            break;
          case 'n':
            code = '\n';
            break;
          case 'r':
            code = '\r';
            break;
          case 't':
            code = '\t';
            break;
          case 'u': {
            if (!readHex4(code)) return false;
            if (code >= 0xDC00 && code <= 0xDFFF) return fail("a lone low surrogate");
            if (code >= 0xD800 && code <= 0xDBFF) {
              unsigned low = 0;
              if (at_ + 2 > text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u') {
                return fail("a high surrogate without its low one");
              }
              at_ += 2;
              if (!readHex4(low)) return false;
              if (low < 0xDC00 || low > 0xDFFF) return fail("a high surrogate without its low one");
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            break;
          }
          default:
            return fail("an unknown escape in a string");
        }
        if (out != nullptr) appendUtf8(*out, code);
        continue;
      }
      if (c < 0x80) {
        if (out != nullptr) *out += static_cast<char>(c);
        ++at_;
        continue;
      }
      // A UTF-8 sequence, which must be valid.
      const std::string rest(text_.substr(at_, 4));
      // The four bytes may run past this character and cut the next one in half, so an error at or
      // beyond `length` is ignored here; the next character is checked on its own turn.
      const std::size_t bad = invalidUtf8Offset(rest);
      std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      // Bytes below 0xC2 are continuation bytes or leads of overlong forms, and those above 0xF4
      // would start a code point beyond U+10FFFF.
      if (c < 0xC2 || c > 0xF4 || (bad != std::string::npos && bad < length)) {
        return fail("a string is not valid UTF-8");
      }
      if (out != nullptr) out->append(text_.substr(at_, length));
      at_ += length;
    }
    return fail("a string is not closed");
  }

  bool readDigitRun() {
    const std::size_t begin = at_;
    while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
    return at_ > begin;
  }

  bool readNumber() {
    if (text_[at_] == '-') ++at_;
    // A leading zero ends the integer part, so in `01` the number stops after the 0 and the
    // enclosing array or object refuses the 1 for want of a comma.
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!readDigitRun()) {
      return fail("a malformed number");
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!readDigitRun()) return fail("a malformed number");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!readDigitRun()) return fail("a malformed number");
    }
    return true;
  }

  bool readWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return fail("an unknown word");
    at_ += word.size();
    return true;
  }

  // Reads any value; a string is decoded into `out` when given, and `found` says what it was.
  bool readValue(int depth, std::string* out, Found* found) {
    skipBlanks();
    if (at_ >= text_.size()) return fail("a value is missing");
    const char c = text_[at_];
    // Set anew for each value, so after a repeated name it describes the last one. The string from
    // an earlier value may still be in `out` when the last is null or a number, so `found` must be
    // consulted before the text is used.
    if (found != nullptr) *found = Found::kOther;
    switch (c) {
      case '{':
        return readObject(depth + 1, false);
      case '[':
        return readArray(depth + 1);
      case '"':
        if (found != nullptr) *found = Found::kString;
        return readString(out);
      case 't':
        return readWord("true");
      case 'f':
        return readWord("false");
      case 'n':
        if (found != nullptr) *found = Found::kNull;
        return readWord("null");
      default:
        if (c == '-' || isDigit(c)) return readNumber();
        return fail("an unexpected character");
    }
  }

  bool readArray(int depth) {
    // The outermost object has depth 0 and each array or object inside adds one, so depth 256 is
    // still read and 257 is refused.
    if (depth > kMaxJsonDepth) return fail("nested too deep");
    ++at_;
    skipBlanks();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      if (!readValue(depth, nullptr, nullptr)) return false;
      skipBlanks();
      if (at_ >= text_.size()) return fail("an array is not closed");
      if (text_[at_] == ']') {
        ++at_;
        return true;
      }
      if (text_[at_] != ',') return fail("a comma or ] is missing in an array");
      // After a comma a value must follow: in `[1,]` readValue meets the bracket and fails.
      ++at_;
    }
  }

  bool readObject(int depth, bool top) {
    if (depth > kMaxJsonDepth) return fail("nested too deep");
    ++at_;
    skipBlanks();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      skipBlanks();
      if (at_ >= text_.size() || text_[at_] != '"') return fail("a member name is missing");
      // `key_` is shared by all nesting levels and overwritten by inner objects, so it is compared
      // before the member's value is read. It holds the decoded name, so a name written with
      // escapes matches too.
      if (!readString(&key_)) return false;
      skipBlanks();
      if (at_ >= text_.size() || text_[at_] != ':') return fail("a colon is missing");
      ++at_;
      // A name given twice: the last value counts, as JSON readers commonly take it.
      if (top && key_ == field_) {
        if (!readValue(depth, &header_, &headerFound)) return false;
      } else if (top && !timeField_.empty() && key_ == timeField_) {
        if (!readValue(depth, &time_, &timeFound)) return false;
      } else if (!readValue(depth, nullptr, nullptr)) {
        return false;
      }
      skipBlanks();
      if (at_ >= text_.size()) return fail("an object is not closed");
      if (text_[at_] == '}') {
        ++at_;
        return true;
      }
      if (text_[at_] != ',') return fail("a comma or } is missing in an object");
      ++at_;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  const std::string& field_;
  const std::string& timeField_;
  std::string& header_;
  std::string& time_;
  std::string key_;
  std::string error_;
};

}  // namespace

std::string LogLineReader::read(std::string_view line, LogRecord& record) {
  // Clears what the previous line left, so a missing header stays empty and a line without a count
  // stands for one request. In the plain and counted formats the header views `line` itself, which
  // must then live as long as the record is used.
  record = LogRecord();
  switch (options_.format) {
    case InputFormat::kPlain:
      record.header = line;
      return {};
    case InputFormat::kCounted:
      return readCounted(line, record);
    case InputFormat::kCombined:
      return readCombined(line, record);
    case InputFormat::kJsonLines:
      return readJsonLine(line, record);
  }
  return {};
}

std::string LogLineReader::readCounted(std::string_view line, LogRecord& record) const {
  std::size_t digits = 0;
  while (digits < line.size() && isDigit(line[digits])) ++digits;
  if (digits == 0) return "a counted line starts with its count (COUNT<tab>HEADER)";
  if (digits == line.size() || line[digits] != '\t') {
    return "a counted line needs a tab after its count (COUNT<tab>HEADER)";
  }
  std::string why = readCount(line.substr(0, digits), record.requests);
  if (!why.empty()) return why;
  // `12<tab>es` gives 12 requests and the header `es`. Nothing after the tab is also well formed:
  // 12 requests with an empty header.
  record.header = line.substr(digits + 1);
  return {};
}

std::string LogLineReader::readCombined(std::string_view line, LogRecord& record) {
  std::size_t open = 0;
  std::size_t close = 0;
  if (!findCombinedTime(line, open, close)) {
    return "not a combined-format log line: no [time] after the client's address";
  }
  // `open` and `close` are the positions of the brackets, and the length leaves both out. The
  // message below takes them in, so it quotes the time as the log shows it.
  if (!readCommonLogTime(line.substr(open + 1, close - open - 1), record.time)) {
    return "the time " + quoted(std::string(line.substr(open, close - open + 1))) +
           " is not a log time such as [10/Oct/2026:13:55:36 +0000]";
  }
  // Set before the fields are checked, so a line refused further down can still carry its time.
  record.hasTime = true;
  CombinedFields fields;
  std::string why = splitFields(line.substr(close + 1), fields);
  if (!why.empty()) return why;
  // The four quoted fields are the request, the referrer, the user agent and the added language.
  // More may stand between them, since only the last one is taken as the header. Exactly three,
  // the last at the end, is the usual combined format without the addition and gets a message of
  // its own.
  if (!fields.lastQuoted || fields.quoted < 4) {
    return fields.lastQuoted && fields.quoted == 3
               ? "the line ends with the user agent: the log format lacks the Accept-Language "
                 "field"
               : "not a combined-format log line ending in a quoted Accept-Language value";
  }
  if (fields.last == "-") return {};  // the server's mark for a request without the header
  // Decoded into a member because the record holds only a view; a local string would be gone when
  // this method returns.
  unescapeLogged(fields.last, unescaped_);
  record.header = unescaped_;
  return {};
}

std::string LogLineReader::readJsonLine(std::string_view line, LogRecord& record) {
  JsonObjectReader reader(line, options_.field, options_.timeField, unescaped_, timeText_);
  std::string why = reader.read();
  if (!why.empty()) return why;
  using Found = JsonObjectReader::Found;
  if (reader.headerFound == Found::kOther) {
    return "the member " + quoted(options_.field) + " is neither a string nor null";
  }
  // The decoded text is used only when this line supplied a string. If the member is missing,
  // `unescaped_` still holds an earlier line's header; a missing or null member counts as a
  // request without the header.
  if (reader.headerFound == Found::kString) record.header = unescaped_;
  // Without a configured time member the line is complete here and the record has no time. With
  // one, a missing or unreadable time refuses the line.
  if (options_.timeField.empty()) return {};
  if (reader.timeFound != Found::kString) {
    return "the member " + quoted(options_.timeField) +
           (reader.timeFound == Found::kMissing ? " is missing" : " is not a string");
  }
  if (!readIsoTime(timeText_, record.time)) {
    return "the time " + quoted(timeText_) +
           " is not an ISO 8601 time with a UTC offset such as 2026-10-10T13:55:36Z";
  }
  record.hasTime = true;
  return {};
}

// Tries the cheapest signs first and settles for a likeness: a line in braces counts as JSON
// without being parsed, and a count before a tab is not checked for range or leading zeros.
LineLook lookOf(std::string_view line) {
  std::size_t first = 0;
  while (first < line.size() && isBlank(line[first])) ++first;
  if (first < line.size() && line[first] == '{' && line.back() == '}') return LineLook::kJsonLines;
  std::size_t digits = 0;
  while (digits < line.size() && isDigit(line[digits])) ++digits;
  if (digits > 0 && digits < line.size() && line[digits] == '\t') return LineLook::kCounted;
  std::size_t open = 0;
  std::size_t close = 0;
  std::int64_t time = 0;
  if (findCombinedTime(line, open, close) &&
      readCommonLogTime(line.substr(open + 1, close - open - 1), time)) {
    CombinedFields fields;
    if (splitFields(line.substr(close + 1), fields).empty() && fields.lastQuoted) {
      // Any line with a readable time and a quoted last field gets here, so fewer than four quoted
      // fields, not just three, is reported as lacking the language.
      return fields.quoted >= 4 ? LineLook::kCombined : LineLook::kCombinedWithoutLanguage;
    }
  }
  return LineLook::kNothingKnown;
}

}  // namespace quorvel_tool
