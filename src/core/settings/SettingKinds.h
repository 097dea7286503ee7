// What kind of value a setting holds, which page it belongs to and which values it takes: the
// vocabulary of the settings table, apart so that the settings structs can be made from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/settings/Colour.h"

namespace orv {

enum class SettingKind {
  Text,      // text as typed
  Number,    // number held as the typed text
  Flag,      // a check box
  Choice,    // a radio pair, held as the state of its first button
  Colour,    // a ColourSetting
  FontSize,  // a whole number held as an int, such as the header font's HTML size
};

enum class SettingsPage { Paths, PageSetup, ImageLayout, LinksScripts };

// The values a setting takes beyond what its kind allows. The settings of the config record
// take whatever their kind allows: a record holds any number, and a page keeps any text typed
// into it. Settings of ORV's own may say more.
struct SettingRange {
  // Number and FontSize: the least and the greatest value. A Number with bounds takes only a
  // whole number in decimal.
  int64_t min = std::numeric_limits<int64_t>::min();
  int64_t max = std::numeric_limits<int64_t>::max();
  size_t maxBytes = 0;     // Text: the longest value in bytes; 0 for any length
  std::string_view words;  // Text: one of these words, separated by "|"; empty for any text

  constexpr bool bounded() const {
    return min != std::numeric_limits<int64_t>::min() || max != std::numeric_limits<int64_t>::max();
  }
};

constexpr SettingRange AnyValue() {
  return {};
}
constexpr SettingRange Between(int64_t min, int64_t max) {
  SettingRange range;
  range.min = min;
  range.max = max;
  return range;
}
constexpr SettingRange AtMostBytes(size_t bytes) {
  SettingRange range;
  range.maxBytes = bytes;
  return range;
}
constexpr SettingRange OneOf(std::string_view words) {
  SettingRange range;
  range.words = words;
  return range;
}

// The type that holds a setting of each kind.
template <SettingKind>
struct SettingValue;
template <>
struct SettingValue<SettingKind::Text> {
  using type = std::string;
};
template <>
struct SettingValue<SettingKind::Number> {
  using type = std::string;
};
template <>
struct SettingValue<SettingKind::Flag> {
  using type = bool;
};
template <>
struct SettingValue<SettingKind::Choice> {
  using type = bool;
};
template <>
struct SettingValue<SettingKind::Colour> {
  using type = ColourSetting;
};
template <>
struct SettingValue<SettingKind::FontSize> {
  using type = int;
};

}  // namespace orv
