// The format engine: a format in the layout notation is parsed once into a
// flat list of items; a statement then walks the list, taking values in
// order and laying out the records column by column.
#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fileio/fileio.h"
#include "fileio/format_impl.h"

namespace fileio {

struct Format::Impl {
  enum class Op : std::uint8_t {
    LIT,     // literal text (pool offset, length)
    INT,     // Iw, Iw.m
    FIX,     // Fw.d
    EXP,     // Ew.d
    GEN,     // Gw.d
    TEXT,    // A, Aw
    SKIP,    // nX, TRn: w columns to the right
    TAB,     // Tc: to column w
    SLASH,   // end of record
    COLON,   // end of statement when no value is left
    DOLLAR,  // the last record stays open
    SCALE,   // kP
    OPEN,    // group start: rep times, link = its CLOSE
    CLOSE,   // group end: link = its OPEN
    END,     // closing parenthesis of the format
  };
  // A number of the format: a constant, or the k-th run-time value (<k>).
  struct Num {
    int v = 0;
    int param = 0;
    int get(Params params) const {
      if (param == 0) return v;
      assert(param <= static_cast<int>(params.size()) && "format needs a run-time value not given");
      return param <= static_cast<int>(params.size()) ? params.begin()[param - 1] : 0;
    }
  };
  struct Node {
    Op op = Op::END;
    Num rep{1, 0};  // repeat count of data items and groups
    Num w;          // width, columns, column, or scale factor
    Num d;          // digits (m of Iw.m)
    bool hasW = false;
    bool hasD = false;
    int link = 0;
    std::uint32_t off = 0, len = 0;  // literal text in the pool
  };
  static constexpr int MAXDEPTH = 16;

  std::vector<Node> nodes;
  std::string pool;
  int revert = 0;  // where the format resumes when values remain at its end
};

namespace {

using Impl = Format::Impl;
using Op = Impl::Op;

class Parser {
 public:
  Parser(std::string_view src, Impl& f) : s_(src), f_(f) {}

  void parse() {
    expect('(');
    list(0);
    expect(')');
    if (peek() != 0) bad("text after the closing parenthesis");
    add(Op::END);
  }

 private:
  [[noreturn]] void bad(const char* what) const {
    throw std::invalid_argument("format \"" + std::string(s_) + "\": " + what + " at column " +
                                std::to_string(p_ + 1));
  }
  int peek() {
    while (p_ < s_.size() && s_[p_] == ' ') ++p_;
    return p_ < s_.size() ? std::toupper(static_cast<unsigned char>(s_[p_])) : 0;
  }
  void expect(char c) {
    if (peek() != c) bad(c == ')' ? "missing )" : "missing (");
    ++p_;
  }
  int digits() {
    int v = 0;
    bool any = false;
    while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) {
      v = v * 10 + (s_[p_++] - '0');
      any = true;
      if (v > 100000) bad("number too large");
    }
    if (!any) bad("number expected");
    return v;
  }
  // A constant or <k>; false when none stands here.
  bool number(Impl::Num& n) {
    int c = peek();
    if (c == '<') {
      ++p_;
      n.param = digits();
      if (n.param < 1) bad("run-time values count from 1");
      expect('>');
      return true;
    }
    if (!std::isdigit(c)) return false;
    n.v = digits();
    return true;
  }
  Impl::Num need() {
    Impl::Num n;
    if (!number(n)) bad("number expected");
    return n;
  }
  int add(Op op) {
    Impl::Node n;
    n.op = op;
    f_.nodes.push_back(n);
    return static_cast<int>(f_.nodes.size()) - 1;
  }
  Impl::Node& last() { return f_.nodes.back(); }

  void list(int depth) {
    for (;;) {
      int c = peek();
      if (c == ',') {
        ++p_;
      } else if (c == ')') {
        return;
      } else if (c == 0) {
        bad("missing )");
      } else {
        item(depth);
      }
    }
  }

  void item(int depth) {
    Impl::Num n;
    bool counted = number(n);
    int c = peek();
    if (c == '(') {
      group(depth, counted ? n : Impl::Num{1, 0});
      return;
    }
    if (c == '\'' || c == '"') {
      if (counted) bad("a repeated literal needs parentheses");
      literal(static_cast<char>(c));
      return;
    }
    ++p_;
    switch (c) {
      case 'I':
        data(Op::INT, n, counted);
        last().w = need();
        if (peek() == '.') {
          ++p_;
          last().d = need();
          last().hasD = true;
        }
        return;
      case 'F':
      case 'E':
      case 'G':
        data(c == 'F' ? Op::FIX : c == 'E' ? Op::EXP : Op::GEN, n, counted);
        last().w = need();
        expect('.');
        last().d = need();
        if (c != 'F' && last().d.param == 0 && last().d.v < 1) bad("at least one digit");
        return;
      case 'A':
        data(Op::TEXT, n, counted);
        last().hasW = number(last().w);
        return;
      case 'X':
        add(Op::SKIP);
        last().w = counted ? n : Impl::Num{1, 0};
        return;
      case 'P':
        if (!counted || n.param != 0 || n.v > 1) bad("scale factor 0P or 1P");
        add(Op::SCALE);
        last().w = n;
        return;
      case 'T':
        if (counted) bad("count before T");
        if (peek() == 'R') {
          ++p_;
          add(Op::SKIP);
        } else {
          add(Op::TAB);
        }
        last().w = need();
        return;
      case '/':
        if (counted && n.param != 0) bad("run-time count before /");
        for (int k = counted ? n.v : 1; k > 0; --k) add(Op::SLASH);
        return;
      case ':':
      case '$':
        if (counted) bad("count before : or $");
        add(c == ':' ? Op::COLON : Op::DOLLAR);
        return;
      default:
        --p_;
        bad("unknown item");
    }
  }

  void data(Op op, const Impl::Num& n, bool counted) {
    add(op);
    if (counted) last().rep = n;
  }

  void group(int depth, const Impl::Num& rep) {
    if (depth + 1 >= Impl::MAXDEPTH) bad("groups nested too deep");
    ++p_;
    int open = add(Op::OPEN);
    f_.nodes[open].rep = rep;
    list(depth + 1);
    expect(')');
    int close = add(Op::CLOSE);
    f_.nodes[open].link = close;
    f_.nodes[close].link = open;
    // A repeated literal such as 3('-') takes no value: resuming there would
    // drop the values left, so only a group with a data item is a target.
    if (depth == 0 && takesValues(open, close)) f_.revert = open;
  }

  bool takesValues(int from, int to) const {
    for (int i = from; i < to; ++i) {
      const Op op = f_.nodes[static_cast<std::size_t>(i)].op;
      if (op == Op::INT || op == Op::FIX || op == Op::EXP || op == Op::GEN || op == Op::TEXT) return true;
    }
    return false;
  }

  // '...' or "..." with the quote doubled inside.
  void literal(char q) {
    ++p_;
    std::size_t off = f_.pool.size();
    for (;;) {
      if (p_ >= s_.size()) bad("unterminated literal");
      char ch = s_[p_++];
      if (ch == q) {
        if (p_ < s_.size() && s_[p_] == q) {
          ++p_;
        } else {
          break;
        }
      }
      f_.pool.push_back(ch);
    }
    add(Op::LIT);
    last().off = static_cast<std::uint32_t>(off);
    last().len = static_cast<std::uint32_t>(f_.pool.size() - off);
  }

  std::string_view s_;
  Impl& f_;
  std::size_t p_ = 0;
};

// The statement's values one by one; arrays give their elements in order.
class Values {
 public:
  explicit Values(std::span<const OutItem> items) : it_(items.data()), end_(items.data() + items.size()) {}
  bool more() {
    while (it_ != end_ && k_ >= it_->count) {
      ++it_;
      k_ = 0;
    }
    return it_ != end_;
  }
  // The next value, as a scalar item (more() must be true).
  const OutItem& next(OutItem& scratch) {
    const OutItem& item = *it_;
    std::size_t k = k_++;
    if (item.kind == OutItem::Kind::INTS) {
      scratch = OutItem(item.ip[k]);
      return scratch;
    }
    if (item.kind == OutItem::Kind::REALS) {
      scratch = OutItem(item.rp[k]);
      return scratch;
    }
    return item;
  }

 private:
  const OutItem* it_;
  const OutItem* end_;
  std::size_t k_ = 0;
};

// One statement: walks the items, builds the records.
class Statement {
 public:
  Statement(const Impl& f, std::span<const OutItem> values, Params params, const std::string& continued,
            bool continuing, std::size_t column)
      : f_(f), values_(values), params_(params) {
    if (continuing) {
      rec_ = continued;
      pos_ = column == AT_END ? rec_.size() : column;
    }
  }

  Records run() {
    std::array<Frame, Impl::MAXDEPTH> stack;
    int depth = 0;
    bool taken = false;  // a value was taken since the start or the last reversion
    std::size_t i = 0;
    for (;;) {
      const Impl::Node& n = f_.nodes[i];
      switch (n.op) {
        case Op::LIT:
          put(f_.pool.data() + n.off, n.len);
          break;
        case Op::INT:
        case Op::FIX:
        case Op::EXP:
        case Op::GEN:
        case Op::TEXT:
          for (int r = n.rep.get(params_); r > 0; --r) {
            if (!values_.more()) return finish();
            OutItem scratch(0);
            data(n, values_.next(scratch));
            taken = true;
          }
          break;
        case Op::SKIP:
          pos_ += static_cast<std::size_t>(std::max(0, n.w.get(params_)));
          break;
        case Op::TAB:
          pos_ = static_cast<std::size_t>(std::max(1, n.w.get(params_)) - 1);
          break;
        case Op::SLASH:
          endRecord();
          break;
        case Op::COLON:
          if (!values_.more()) return finish();
          break;
        case Op::DOLLAR:
          open_ = true;
          break;
        case Op::SCALE:
          scale_ = n.w.v;
          break;
        case Op::OPEN: {
          int count = n.rep.get(params_);
          if (count <= 0) {
            i = static_cast<std::size_t>(n.link);
            break;
          }
          stack[static_cast<std::size_t>(depth++)] = Frame{static_cast<int>(i), count};
          break;
        }
        case Op::CLOSE: {
          Frame& top = stack[static_cast<std::size_t>(depth - 1)];
          if (--top.left > 0) {
            i = static_cast<std::size_t>(top.open);
          } else {
            --depth;
          }
          break;
        }
        case Op::END:
          if (!values_.more()) return finish();
          assert(taken && "format has no data item for the values left");
          if (!taken) return finish();
          endRecord();
          taken = false;
          i = static_cast<std::size_t>(f_.revert);
          continue;
      }
      ++i;
    }
  }

  // Sink of the number fields. Writing nothing (an empty text) leaves the
  // skips before it pending, so they add nothing if the record ends there.
  void fill(char c, std::size_t n) {
    if (n == 0) return;
    reach();
    std::size_t over = std::min(n, rec_.size() - pos_);
    rec_.replace(pos_, over, over, c);
    rec_.append(n - over, c);
    pos_ += n;
  }
  void put(const char* s, std::size_t n) {
    if (n == 0) return;
    reach();
    std::size_t over = std::min(n, rec_.size() - pos_);
    rec_.replace(pos_, over, s, over);
    rec_.append(s + over, n - over);
    pos_ += n;
  }

 private:
  struct Frame {
    int open;
    int left;
  };

  // Skipped columns become blanks once a character is written to their right.
  void reach() {
    if (pos_ > rec_.size()) rec_.append(pos_ - rec_.size(), ' ');
  }

  void endRecord() {
    out_.lines.push_back(std::move(rec_));
    rec_.clear();
    pos_ = 0;
  }

  // A record left open keeps the column reached, so that the next statement
  // continues there; its pending skips add nothing if the record ends first.
  Records finish() {
    out_.open = open_;
    out_.column = pos_;
    endRecord();
    return std::move(out_);
  }

  void data(const Impl::Node& n, const OutItem& v) {
    int w = n.w.get(params_);
    using K = OutItem::Kind;
    if (n.op == Op::TEXT) {
      if (v.kind != K::TEXT) return mismatch(n.hasW ? w : 1);
      std::string_view s = v.s;
      if (!n.hasW) return put(s.data(), s.size());
      std::size_t cols = static_cast<std::size_t>(std::max(0, w));
      if (s.size() >= cols) return put(s.data(), cols);
      fill(' ', cols - s.size());
      return put(s.data(), s.size());
    }
    detail::NumText t;
    if (n.op == Op::INT) {
      if (v.kind != K::INT) return mismatch(w);
      detail::intText(t, v.i, n.hasD ? n.d.get(params_) : 1);
    } else {
      if (v.kind != K::REAL) return mismatch(w);
      int d = n.d.get(params_);
      if (n.op == Op::FIX) detail::fixedText(t, v.r, w, d);
      if (n.op == Op::EXP) detail::expText(t, v.r, w, d, scale_);
      if (n.op == Op::GEN) detail::generalText(t, v.r, w, d, scale_);
    }
    detail::putField(*this, w, t);
  }

  // A value of another kind than its item: a programming error.
  void mismatch(int w) {
    assert(false && "format item and value of different kinds");
    fill('*', static_cast<std::size_t>(std::max(0, w)));
  }

  const Impl& f_;
  Values values_;
  Params params_;
  Records out_;
  std::string rec_;
  std::size_t pos_ = 0;
  int scale_ = 0;
  bool open_ = false;
};

}  // namespace

Format::Format(std::string_view source) : impl_(std::make_unique<Impl>()) { Parser(source, *impl_).parse(); }

Format::~Format() = default;

Records formatRecords(const Format& f, ItemSpan values, Params params, const std::string& continued,
                      bool continuing, std::size_t column) {
  return Statement(f.impl(), values, params, continued, continuing, column).run();
}

Records formatRecords(const Format& f, Items values, Params params, const std::string& continued,
                      bool continuing, std::size_t column) {
  return formatRecords(f, ItemSpan(values.begin(), values.size()), params, continued, continuing, column);
}

std::string writes(const Format& f, Items values, Params params) {
  Records r = formatRecords(f, values, params);
  assert(r.lines.size() == 1 && "a write into a text makes one record");
  return std::move(r.lines.front());
}

}  // namespace fileio
