// The closed and opened treasure-box pictures, drawn here and written as PNG.
#pragma once

#include <cstdint>
#include <vector>

namespace vorlan::props {

std::vector<uint8_t> ClosedBoxPng(int width, int height);
std::vector<uint8_t> OpenedBoxPng(int width, int height);

}  // namespace vorlan::props
