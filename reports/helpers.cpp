// Compact forms of numbers for the reports and messages.
#include "reports/helpers.h"

#include <cmath>
#include <cstring>

#include "fileio/fileio.h"

namespace reports {

int INTWIDTH(int n) {
  if (n == 0) return 1;
  // The magnitude is taken after the conversion, so that -2147483648 has one.
  const float a = std::fabs(static_cast<float>(n));
  int w = static_cast<int>(std::log10(a) + 1.0f);
  if (n < 0) w += 1;
  return w;
}

void TIDYNUM(char* s, std::size_t n) {
  constexpr std::size_t kMant = 19, kExp = 5;
  // Left-adjust: the leading blanks move to the end.
  std::size_t lead = 0;
  while (lead < n && s[lead] == ' ') ++lead;
  std::memmove(s, s + lead, n - lead);
  std::memset(s + n - lead, ' ', lead);

  std::size_t len = n;
  while (len > 0 && s[len - 1] == ' ') --len;
  std::size_t c = 0;  // position of the exponent letter, 0 = none
  for (std::size_t i = 0; i < len && c == 0; ++i)
    if (s[i] == 'E' || s[i] == 'D' || s[i] == 'e' || s[i] == 'd') c = i + 1;

  char exp[kExp];
  std::memset(exp, ' ', kExp);
  std::size_t m = len;
  if (c > 0) {
    std::size_t k = len - (c - 1);
    std::memcpy(exp, s + c - 1, k < kExp ? k : kExp);
    m = c - 1;
  }
  if (m > kMant) return;  // wider than any number written: left as adjusted

  char mant[kMant];
  std::memset(mant, ' ', kMant);
  std::memcpy(mant, s, m);
  const char* point = static_cast<const char*>(std::memchr(mant, '.', m));
  if (!point) return;
  const std::size_t p = static_cast<std::size_t>(point - mant) + 1;
  for (std::size_t i = m; i > p && mant[i - 1] == '0'; --i) mant[i - 1] = ' ';

  std::size_t mlen = kMant, elen = kExp;
  while (mlen > 0 && mant[mlen - 1] == ' ') --mlen;
  while (elen > 0 && exp[elen - 1] == ' ') --elen;
  std::memset(s, ' ', n);
  std::memcpy(s, mant, mlen);
  std::memcpy(s + mlen, exp, elen);
}

std::string TIDYNUM(std::string s) {
  TIDYNUM(s.data(), s.size());
  return s;
}

std::string tidyG(float v) {
  static const fileio::Format F("(G14.7)");
  fileio::FText<24> t;
  fileio::writet(t, F, {v});
  TIDYNUM(t);
  return t.trim();
}

std::string parens(std::string_view s) {
  // Appended piece by piece: a text built as "(" + temporary + ")" makes
  // GCC 12 warn of a restrict overlap in the standard library.
  std::string r;
  r.reserve(s.size() + 2);
  r += '(';
  r += s;
  r += ')';
  return r;
}

}  // namespace reports
