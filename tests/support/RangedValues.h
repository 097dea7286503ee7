// Values for tests that change every setting: a setting with a range (one of ORV's own) takes
// only a value inside it, so it gets one there, away from its default.
#pragma once

#include <string>

#include "core/settings/SettingsTable.h"

namespace orv::test {

// A value inside the setting's range other than `current`; empty when the setting has no
// range of the kind, so that the caller keeps its own choice.
inline std::string RangedValue(const SettingInfo& info, const std::string& current, int n) {
  const SettingRange& range = info.range;
  if (info.kind == SettingKind::Number && range.bounded()) {
    const int64_t span = range.max - range.min + 1;
    int64_t value = range.min + n % span;
    if (std::to_string(value) == current)
      value = value == range.max ? range.min : value + 1;
    return std::to_string(value);
  }
  if (info.kind == SettingKind::Text && !range.words.empty()) {
    size_t start = 0;
    while (start <= range.words.size()) {
      size_t bar = range.words.find('|', start);
      if (bar == std::string_view::npos)
        bar = range.words.size();
      const std::string word(range.words.substr(start, bar - start));
      if (word != current)
        return word;
      start = bar + 1;
    }
  }
  if (info.kind == SettingKind::Text && range.maxBytes > 0)
    return std::string(info.name.substr(0, 9)) + std::to_string(n);
  return {};
}

}  // namespace orv::test
