// Free-format reading of values from text lines, and whole-line reading.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "fileio/unitfile.h"

namespace fileio {

namespace {

using Kind = InItem::Kind;

// One value to receive: an item, or one element of an array item.
struct Slot {
  Kind kind;
  void* p;
  std::size_t len;
};

std::vector<Slot> slotsOf(const InItem* items, std::size_t n) {
  std::vector<Slot> slots;
  for (std::size_t i = 0; i < n; ++i) {
    const InItem& it = items[i];
    for (std::size_t k = 0; k < it.count; ++k) {
      void* p = it.p;
      if (it.kind == Kind::INT) p = static_cast<int*>(it.p) + k;
      if (it.kind == Kind::REAL) p = static_cast<float*>(it.p) + k;
      slots.push_back({it.kind, p, it.len});
    }
  }
  return slots;
}

// The text cut to the item's length or padded with blanks.
void padInto(char* out, std::size_t n, const std::string& text) {
  for (std::size_t k = 0; k < n; ++k) out[k] = k < text.size() ? text[k] : ' ';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool endsValue(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// The r of "r*": its digits, a count too large for an int kept at the largest
// (no read has that many items left).
int repeatCount(const std::string& digitsAndStar) {
  long long r = 0;
  for (char c : digitsAndStar) {
    if (!isDigit(c)) break;
    r = std::min(r * 10 + (c - '0'), static_cast<long long>(INT_MAX));
  }
  return static_cast<int>(r);
}

// Splits the lines of one read statement into values, null values and "/".
class Scanner {
 public:
  enum class Token { VALUE, NUL, SLASH, END, BAD };
  explicit Scanner(int unit) : unit_(unit) {}
  Token next();
  const std::string& value() const { return value_; }
  bool quoted() const { return quoted_; }
  // The line being read begins with a number: a record of numbers, not a
  // word that ends a list.
  bool lineBeginsWithNumber() const;

 private:
  Token skipToValue();
  Token scanValue();
  bool quotedValue();

  int unit_;
  std::string line_;
  std::size_t pos_ = 0;
  bool started_ = false;
  bool afterValue_ = false;  // a value was taken and no comma has followed it yet
  int repeat_ = 0;           // further copies of the last token ("r*v", "r*")
  Token repeated_ = Token::VALUE;
  std::string value_;
  bool quoted_ = false;
};

Scanner::Token Scanner::next() {
  if (repeat_ > 0) {
    --repeat_;
    return repeated_;
  }
  const Token t = skipToValue();
  return t == Token::VALUE ? scanValue() : t;
}

// Passes over blanks, tabs, line ends and the comma after a value.
Scanner::Token Scanner::skipToValue() {
  for (;;) {
    if (!started_ || pos_ >= line_.size()) {
      if (!detail::nextLine(unit_, line_)) return Token::END;
      started_ = true;
      pos_ = 0;
      continue;
    }
    const char c = line_[pos_];
    if (c == ' ' || c == '\t') {
      ++pos_;
    } else if (c == ',') {
      ++pos_;
      if (!afterValue_) return Token::NUL;  // two commas, or a comma first
      afterValue_ = false;
    } else if (c == '/') {
      ++pos_;
      return Token::SLASH;
    } else {
      return Token::VALUE;
    }
  }
}

Scanner::Token Scanner::scanValue() {
  afterValue_ = true;
  std::size_t j = pos_;
  while (j < line_.size() && isDigit(line_[j])) ++j;
  int copies = 1;
  if (j > pos_ && j < line_.size() && line_[j] == '*') {
    value_ = line_.substr(pos_, j + 1 - pos_);
    copies = repeatCount(value_);
    if (copies <= 0) return Token::BAD;
    pos_ = j + 1;
  }
  Token t = Token::NUL;  // "r*" followed by a separator: r null values
  if (pos_ < line_.size() && !endsValue(line_[pos_])) {
    t = Token::VALUE;
    if (!quotedValue()) return Token::BAD;
  }
  repeat_ = copies - 1;
  repeated_ = t;
  return t;
}

// The value at pos_: in quotes (a doubled quote stands for one) or up to the
// next blank, comma, slash or line end. False when a quote is not followed
// by a separator.
bool Scanner::quotedValue() {
  value_.clear();
  const char q = line_[pos_];
  quoted_ = q == '\'' || q == '"';
  if (!quoted_) {
    while (pos_ < line_.size() && !endsValue(line_[pos_])) value_.push_back(line_[pos_++]);
    return true;
  }
  ++pos_;
  while (pos_ < line_.size()) {
    const char c = line_[pos_++];
    if (c != q) {
      value_.push_back(c);
    } else if (pos_ < line_.size() && line_[pos_] == q) {
      value_.push_back(q);
      ++pos_;
    } else {
      break;
    }
  }
  return pos_ >= line_.size() || endsValue(line_[pos_]);
}

bool parseReal(const std::string& s, float& v);

bool Scanner::lineBeginsWithNumber() const {
  const std::size_t b = line_.find_first_not_of(" \t");
  if (b == std::string::npos) return false;
  std::size_t e = b;
  while (e < line_.size() && !endsValue(line_[e])) ++e;
  float v = 0.0f;
  return parseReal(line_.substr(b, e - b), v);
}

bool parseInt(const std::string& s, int& v) {
  std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  if (i == s.size()) return false;
  long long x = 0;
  for (std::size_t k = i; k < s.size(); ++k) {
    if (!isDigit(s[k])) return false;
    x = x * 10 + (s[k] - '0');
    if (x > 2147483648LL) return false;
  }
  if (s[0] == '-') x = -x;
  if (x > 2147483647LL) return false;
  v = static_cast<int>(x);
  return true;
}

// Sign, digits with an optional point, an optional exponent E, D, e or d.
bool parseReal(const std::string& s, float& v) {
  std::string t;
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && isDigit(s[i])) t.push_back(s[i++]);
    return i - from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) t.push_back(s[i++]);
  std::size_t n = digits();
  if (i < s.size() && s[i] == '.') {
    t.push_back(s[i++]);
    n += digits();
  }
  if (n == 0) return false;
  if (i < s.size() && std::strchr("EeDd", s[i])) {
    t.push_back('E');
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) t.push_back(s[i++]);
    if (digits() == 0) return false;
  }
  if (i != s.size()) return false;
  const float x = std::strtof(t.c_str(), nullptr);
  if (std::isinf(x)) return false;
  v = x;
  return true;
}

bool parseLogical(const std::string& s, bool& v) {
  const std::size_t i = (!s.empty() && s[0] == '.') ? 1 : 0;
  if (i >= s.size()) return false;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
  if (c != 'T' && c != 'F') return false;
  v = c == 'T';
  return true;
}

bool assign(const Slot& slot, const std::string& value, bool quoted) {
  switch (slot.kind) {
    case Kind::INT:
      return !quoted && parseInt(value, *static_cast<int*>(slot.p));
    case Kind::REAL:
      return !quoted && parseReal(value, *static_cast<float*>(slot.p));
    case Kind::LOGICAL:
      return !quoted && parseLogical(value, *static_cast<bool*>(slot.p));
    case Kind::TEXT:
      padInto(static_cast<char*>(slot.p), slot.len, value);
      return true;
  }
  return false;
}

const char* kindName(Kind k) {
  switch (k) {
    case Kind::INT:
      return "an integer";
    case Kind::REAL:
      return "a number";
    case Kind::LOGICAL:
      return "a logical value";
    case Kind::TEXT:
      return "a text";
  }
  return "a value";
}

// A failure without an exit ends the run; the message names the file and
// the line when the unit is a file ("in.dat:19: ...").
[[noreturn]] void failOnLine(int unit, const std::string& what) {
  const std::string place = detail::placeOfLine(unit);
  if (place.empty()) fail(what, unit);
  detail::failWith(place + " " + what);
}

IoStat endOfFile(int unit, int exits) {
  if (exits & ENDEXIT) return IoStat::END;
  if (exits & ERREXIT) return IoStat::ERR;
  failOnLine(unit, "the file ends before all values were read");
}

// A value that does not read. With the error exit the record ends the list
// it belongs to; when the record begins with a number it was meant as one
// of the list, and a note names its line.
IoStat badValue(int unit, int exits, Kind kind, const std::string& value, const Scanner& scan) {
  const std::string what = "\"" + value.substr(0, 40) + "\" is not " + kindName(kind);
  if (!(exits & ERREXIT)) failOnLine(unit, what);
  const std::string place = detail::placeOfLine(unit);
  if (!place.empty() && scan.lineBeginsWithNumber())
    detail::notice(place + " " + what + ": the list ends here, without this record");
  return IoStat::ERR;
}

IoStat readSlots(int unit, const std::vector<Slot>& slots, int exits) {
  if (slots.empty()) {  // a read without items passes over one line
    std::string line;
    return detail::nextLine(unit, line) ? IoStat::OK : endOfFile(unit, exits);
  }
  Scanner scan(unit);
  for (const Slot& slot : slots) {
    switch (scan.next()) {
      case Scanner::Token::END:
        return endOfFile(unit, exits);
      case Scanner::Token::SLASH:
        return IoStat::OK;
      case Scanner::Token::NUL:
        break;
      case Scanner::Token::BAD:
        return badValue(unit, exits, slot.kind, scan.value(), scan);
      case Scanner::Token::VALUE:
        if (!assign(slot, scan.value(), scan.quoted()))
          return badValue(unit, exits, slot.kind, scan.value(), scan);
        break;
    }
  }
  return IoStat::OK;
}

}  // namespace

IoStat read(int unit, std::initializer_list<InItem> items, int exits) {
  return readSlots(unit, slotsOf(items.begin(), items.size()), exits);
}

IoStat read(int unit, const std::vector<InItem>& items, int exits) {
  return readSlots(unit, slotsOf(items.data(), items.size()), exits);
}

IoStat readLine(int unit, char* text, std::size_t n, int exits) {
  std::string line;
  if (!detail::nextLine(unit, line)) return endOfFile(unit, exits);
  padInto(text, n, line);
  return IoStat::OK;
}

}  // namespace fileio
