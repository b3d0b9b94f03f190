// Number fields shared by the free-format writer and the format engine.
// Every conversion rounds the exact binary value of the number to the digits
// shown, half-way cases away from zero.
#pragma once
#include <cstddef>

namespace fileio::detail {

// The characters of one number field before it is right-adjusted: `len`
// characters of text, then `tail` blanks (the four of the G fixed form).
// A text that would not fit the buffer is marked as too long for any field.
struct NumText {
  static constexpr int CAP = 80;
  char s[CAP];
  int len = 0;
  int tail = 0;
  void put(char c) {
    if (len < CAP) s[len] = c;
    ++len;
  }
  void put(const char* p, int n) {
    for (int i = 0; i < n; ++i) put(p[i]);
  }
  bool tooLong() const { return len > CAP; }
};

void intText(NumText& t, int v, int minDigits);                    // Iw, Iw.m
void fixedText(NumText& t, float v, int w, int d);                 // Fw.d
void expText(NumText& t, float v, int w, int d, int scale);        // Ew.d, 1P Ew.d
void generalText(NumText& t, float v, int w, int d, int scale);    // Gw.d
void freeRealText(NumText& t, float v);                            // a free-format real

// The field: the text right-adjusted in w columns, or w asterisks when it
// does not fit. `Sink` has fill(char, n) and put(const char*, n).
template <class Sink>
void putField(Sink& out, int w, const NumText& t) {
  if (w <= 0) return;
  if (t.tooLong() || t.len + t.tail > w) {
    out.fill('*', static_cast<std::size_t>(w));
    return;
  }
  out.fill(' ', static_cast<std::size_t>(w - t.tail - t.len));
  out.put(t.s, static_cast<std::size_t>(t.len));
  out.fill(' ', static_cast<std::size_t>(t.tail));
}

}  // namespace fileio::detail
