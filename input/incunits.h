// Units and language choice shared by the Loading File readers.
#pragma once
#include "model/model.h"

namespace input::inc {

constexpr int INC = 1;  // the Loading File
constexpr int REZ = 2;  // the Output File

using model::tr;

}  // namespace input::inc
