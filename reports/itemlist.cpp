#include "reports/itemlist.h"

#include <cassert>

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

void writefList(int unit, const fileio::Format& f, const ItemList& v, fileio::Params p) {
  assert(v.size() <= 8);
  switch (v.size()) {
    case 0: fileio::writef(unit, f, {}, p); break;
    case 1: fileio::writef(unit, f, {v[0]}, p); break;
    case 2: fileio::writef(unit, f, {v[0], v[1]}, p); break;
    case 3: fileio::writef(unit, f, {v[0], v[1], v[2]}, p); break;
    case 4: fileio::writef(unit, f, {v[0], v[1], v[2], v[3]}, p); break;
    case 5: fileio::writef(unit, f, {v[0], v[1], v[2], v[3], v[4]}, p); break;
    case 6: fileio::writef(unit, f, {v[0], v[1], v[2], v[3], v[4], v[5]}, p); break;
    case 7: fileio::writef(unit, f, {v[0], v[1], v[2], v[3], v[4], v[5], v[6]}, p); break;
    default: fileio::writef(unit, f, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]}, p); break;
  }
}

}  // namespace reports
