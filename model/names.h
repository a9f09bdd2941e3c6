// Bounded lookup in the constant text tables: a field that came from an odd
// image or a faulty caller must never index past a table.
#pragma once
#include <cstddef>

template <std::size_t N>
constexpr const char* text_of(const char* const (&table)[N], int index, const char* fallback = "?") {
  return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : fallback;
}
