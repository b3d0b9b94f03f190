// Value lists of formatted records whose number of values is known only at
// run time (a node number followed by NGL numbers, say).
#pragma once
#include <string>
#include <vector>

#include "fileio/fileio.h"

namespace reports {

using ItemList = std::vector<fileio::OutItem>;

// The tidied (G14.7) texts of n reals.
std::vector<std::string> tidiedAll(const float* v, int n);
// A number followed by texts, which must outlive the list.
ItemList numbered(int n, const std::vector<std::string>& texts);

}  // namespace reports
