// Number fields: integers, the F, E and G forms and the free-format real.
// A real is first expanded into all the decimal digits of its exact binary
// value, then rounded in decimal, so that every field shows the exact value
// rounded to nearest (half-way cases away from zero).
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "fileio/format_impl.h"

namespace fileio::detail {
namespace {

// |v| = d[0].d[1]d[2]... x 10^x; digits beyond n are zeros.
struct Digits {
  char d[192];
  int n = 0;
  int x = 0;
  char at(int i) const { return i >= 0 && i < n ? d[i] : '0'; }
};

// All the digits of a > 0 (finite). a = M * 2^(e2 - 24) with M < 2^24: an
// integer of at most 0.31 * e2 + 1 digits, or M * 5^n / 10^n with n = 24 - e2,
// whose digits number at most 8.3 + 0.7 * n; the precision asked covers both.
void exactDigits(float a, Digits& e) {
  int e2 = 0;
  (void)std::frexp(a, &e2);
  int prec = e2 >= 24 ? (e2 * 31) / 100 + 1 : 10 + ((24 - e2) * 70) / 100;
  char buf[224];
  auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(a), std::chars_format::scientific, prec);
  const char* p = buf;
  e.n = 0;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p != '.') e.d[e.n++] = *p;
  if (*p == 'e') ++p;
  if (*p == '+') ++p;
  std::from_chars(p, res.ptr, e.x);
  while (e.n > 1 && e.d[e.n - 1] == '0') --e.n;
}

// Keeps `sig` (>= 1) significant digits; a carry out of the first digit makes
// the result 1000... with the exponent one higher.
void roundTo(Digits& e, int sig) {
  if (e.n <= sig) return;
  bool up = e.d[sig] >= '5';
  e.n = sig;
  if (!up) return;
  int i = sig - 1;
  while (i >= 0 && e.d[i] == '9') e.d[i--] = '0';
  if (i >= 0) {
    ++e.d[i];
  } else {
    e.d[0] = '1';
    e.x += 1;
  }
}

bool special(NumText& t, float v) {
  if (std::isnan(v)) {
    t.put("NaN", 3);
  } else if (std::isinf(v)) {
    if (v < 0.0f) t.put('-');
    t.put("Inf", 3);
  } else {
    return false;
  }
  return true;
}

void exponent(NumText& t, int ex) {
  t.put('E');
  t.put(ex < 0 ? '-' : '+');
  int a = ex < 0 ? -ex : ex;
  if (a < 10) t.put('0');
  char buf[8];
  auto res = std::to_chars(buf, buf + sizeof buf, a);
  t.put(buf, static_cast<int>(res.ptr - buf));
}

// The E form of the exact digits `e` of a nonzero value (zero when e.n == 0).
void expDigits(NumText& t, bool neg, Digits e, int w, int d, int scale) {
  bool zero = e.n == 0;
  if (scale == 0) {
    int ex = 0;
    if (!zero) {
      roundTo(e, d);
      ex = e.x + 1;
    }
    int need = (neg ? 1 : 0) + 2 + d + 4;
    if (neg) t.put('-');
    if (need <= w) t.put('0');
    t.put('.');
    for (int i = 0; i < d; ++i) t.put(zero ? '0' : e.at(i));
    exponent(t, ex);
  } else {
    int ex = 0;
    if (!zero) {
      roundTo(e, d + 1);
      ex = e.x;
    }
    if (neg) t.put('-');
    t.put(zero ? '0' : e.at(0));
    t.put('.');
    for (int i = 1; i <= d; ++i) t.put(zero ? '0' : e.at(i));
    exponent(t, ex);
  }
}

}  // namespace

void intText(NumText& t, int v, int minDigits) {
  long long a = v < 0 ? -static_cast<long long>(v) : v;
  if (a == 0 && minDigits == 0) return;
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, a);
  int n = static_cast<int>(res.ptr - buf);
  if (v < 0) t.put('-');
  for (int i = n; i < minDigits; ++i) t.put('0');
  t.put(buf, n);
}

// A value that rounds to zero is written without sign.
void fixedText(NumText& t, float v, int w, int d) {
  if (special(t, v)) return;
  float a = std::fabs(v);
  Digits e;
  bool zero = a == 0.0f;
  if (!zero) {
    exactDigits(a, e);
    int sig = e.x + 1 + d;
    if (sig > 0) {
      roundTo(e, sig);
    } else if (sig == 0 && e.d[0] >= '5') {
      e.n = 1;
      e.d[0] = '1';
      e.x = -d;
    } else {
      zero = true;
    }
  }
  bool neg = v < 0.0f && !zero;
  bool lead0 = zero || e.x < 0;
  int need = (neg ? 1 : 0) + (lead0 ? 1 : e.x + 1) + 1 + d;
  if (neg) t.put('-');
  if (!lead0) {
    for (int i = 0; i <= e.x; ++i) t.put(e.at(i));
  } else if (need <= w) {
    t.put('0');
  }
  t.put('.');
  for (int j = 1; j <= d; ++j) t.put(zero ? '0' : e.at(e.x + j));
}

// Zero (of either sign) is written 0.000...E+00 without sign.
void expText(NumText& t, float v, int w, int d, int scale) {
  if (special(t, v)) return;
  float a = std::fabs(v);
  Digits e;
  if (a != 0.0f) exactDigits(a, e);
  expDigits(t, v < 0.0f && a != 0.0f, e, w, d, scale);
}

namespace {

// Gw.d; with `shortExp` the E form shows the value rounded to d digits
// (its further digits zeros) instead of rounding it again to its own digits.
void generalForm(NumText& t, float v, int w, int d, int scale, bool shortExp) {
  if (special(t, v)) return;
  float a = std::fabs(v);
  if (a == 0.0f) {
    t.put('0');
    t.put('.');
    for (int i = 1; i < d; ++i) t.put('0');
    t.tail = 4;
    return;
  }
  Digits e;
  exactDigits(a, e);
  Digits r = e;
  roundTo(r, d);
  bool neg = v < 0.0f;
  if (r.x < -1 || r.x >= d) {
    expDigits(t, neg, shortExp ? r : e, w, d, scale);
    return;
  }
  int k = r.x + 1;  // digits before the point
  if (neg) t.put('-');
  if (k == 0) {
    if ((neg ? 1 : 0) + 2 + d <= w - 4) t.put('0');
  } else {
    for (int i = 0; i < k; ++i) t.put(r.at(i));
  }
  t.put('.');
  for (int i = k; i < d; ++i) t.put(r.at(i));
  t.tail = 4;
}

}  // namespace

void generalText(NumText& t, float v, int w, int d, int scale) { generalForm(t, v, w, d, scale, false); }

// Seven significant digits: the fixed form of G15.7, otherwise (zero too) the
// 1P E15.7 form of the value rounded to seven digits, its eighth digit a zero.
void freeRealText(NumText& t, float v) {
  if (v == 0.0f) {
    expText(t, 0.0f, 15, 7, 1);
  } else {
    generalForm(t, v, 15, 7, 1, true);
  }
}

}  // namespace fileio::detail
