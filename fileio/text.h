// Fixed-length, blank-padded texts: assignment pads or cuts, comparison
// ignores trailing blanks, trimming and backward search as the reports and
// the path handling need them.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace fileio {

// Text rules shared by every fixed-length value.
int lenTrim(std::string_view s);                       // 0 for all blanks
std::string_view trimView(std::string_view s);         // without trailing blanks
std::string adjustLeft(std::string_view s);            // leading blanks to the end
bool textEqual(std::string_view a, std::string_view b);  // blank-padded compare
int indexBack(std::string_view s, std::string_view what);  // 1-based, 0 = none

template <std::size_t N>
class FText {
 public:
  FText() { data_.fill(' '); }
  FText(std::string_view s) { assign(s); }  // NOLINT: assignment semantics
  FText& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  void assign(std::string_view s) {
    std::size_t n = s.size() < N ? s.size() : N;
    s.copy(data_.data(), n);
    for (std::size_t i = n; i < N; ++i) data_[i] = ' ';
  }
  static constexpr std::size_t size() { return N; }
  std::string_view view() const { return {data_.data(), N}; }  // full length
  std::string str() const { return std::string(view()); }      // full length
  std::string trim() const { return std::string(trimView(view())); }
  int lenTrim() const { return fileio::lenTrim(view()); }
  char& operator[](std::size_t i) { return data_[i]; }  // 0-based
  char operator[](std::size_t i) const { return data_[i]; }
  char* data() { return data_.data(); }
  const char* data() const { return data_.data(); }
  bool operator==(std::string_view s) const { return textEqual(view(), s); }
  template <std::size_t M>
  bool operator==(const FText<M>& o) const {
    return textEqual(view(), o.view());
  }

 private:
  std::array<char, N> data_;
};

using Path = FText<260>;
using Name = FText<20>;
using Title = FText<256>;

}  // namespace fileio
