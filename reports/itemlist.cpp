/*
 * Builds value lists for records whose length is known only at run time: tidied G14.7 texts,
 * optionally after a leading number.
 */
#include "reports/itemlist.h"

#include "reports/helpers.h"

namespace reports {

std::vector<std::string> tidiedAll(const float* v, int n) {
  std::vector<std::string> t;
  for (int d = 0; d < n; ++d) t.push_back(tidyG(v[d]));
  return t;
}

ItemList numbered(int n, const std::vector<std::string>& texts) {
  ItemList items{n};
  items.insert(items.end(), texts.begin(), texts.end());
  return items;
}

}  // namespace reports
