// The free-format writer: integers in 12 columns, reals in 15, texts as they
// stand after the blanks of their rule, lines of at most 80 characters.
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "fileio/format_impl.h"

namespace fileio {
namespace {

constexpr std::size_t LINE = 80;

class FreeLines {
 public:
  void item(const OutItem& v) {
    using K = OutItem::Kind;
    switch (v.kind) {
      case K::INT:
        return integer(v.i);
      case K::REAL:
        return real(v.r);
      case K::INTS:
        for (std::size_t k = 0; k < v.count; ++k) integer(v.ip[k]);
        return;
      case K::REALS:
        for (std::size_t k = 0; k < v.count; ++k) real(v.rp[k]);
        return;
      case K::LOGICAL:
        return logical(v.i != 0);
      case K::TEXT:
        return text(v.s);
    }
  }
  std::vector<std::string> take() { return std::move(lines_); }

  // Sink of the number fields.
  void fill(char c, std::size_t n) { lines_.back().append(n, c); }
  void put(const char* s, std::size_t n) { lines_.back().append(s, n); }

 private:
  void integer(int i) {
    detail::NumText t;
    detail::intText(t, i, 1);
    number(12, t);
  }
  void real(float r) {
    detail::NumText t;
    detail::freeRealText(t, r);
    number(15, t);
  }
  // T or F right-adjusted in 2 columns, spaced like a number.
  void logical(bool b) {
    detail::NumText t;
    t.put(b ? 'T' : 'F');
    number(2, t);
  }
  void number(std::size_t w, const detail::NumText& t) {
    room(w);
    detail::putField(*this, static_cast<int>(w), t);
    afterNumber_ = true;
  }
  // One blank when no text is on the line yet, one more after a number.
  // A text longer than a whole line stands alone on its line, unbroken.
  void text(std::string_view s) {
    if (!fits(blanksBefore() + s.size())) newLine();
    lines_.back().append(blanksBefore(), ' ');
    lines_.back().append(s);
    textOnLine_ = true;
    afterNumber_ = false;
  }
  std::size_t blanksBefore() const { return (textOnLine_ ? 0u : 1u) + (afterNumber_ ? 1u : 0u); }
  bool fits(std::size_t n) const { return lines_.back().empty() || lines_.back().size() + n <= LINE; }
  void room(std::size_t n) {
    if (!fits(n)) newLine();
  }
  void newLine() {
    lines_.emplace_back();
    textOnLine_ = false;
    afterNumber_ = false;
  }

  std::vector<std::string> lines_ = std::vector<std::string>(1);
  bool textOnLine_ = false;
  bool afterNumber_ = false;
};

}  // namespace

std::vector<std::string> freeFormatLines(Items items) {
  FreeLines out;
  for (const OutItem& v : items) out.item(v);
  return out.take();
}

}  // namespace fileio
