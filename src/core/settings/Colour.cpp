/*
 * Converts six-digit hex text to a colour and back, and keeps a setting's text and its displayed
 * colour in step, as both setters replace the two together.
 */
#include "core/settings/Colour.h"

#include <fmt/format.h>

namespace orv {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Rgb> ColourFromText(std::string_view text) {
  if (text.size() != 6)
    return std::nullopt;
  uint8_t parts[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = HexDigit(text[2 * i]);
    const int lo = HexDigit(text[2 * i + 1]);
    // Checked before combining, since the cast below would turn a -1 into a plausible byte.
    if (hi < 0 || lo < 0)
      return std::nullopt;
    // "80" gives 8 * 16 + 0 = 128.
    parts[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return Rgb{parts[0], parts[1], parts[2]};
}

std::string TextFromColour(Rgb colour) {
  return fmt::format("{:02X}{:02X}{:02X}", colour.red, colour.green, colour.blue);
}

ColourSetting::ColourSetting(Role role, std::string text) : role_(role) {
  SetText(std::move(text));
}

void ColourSetting::SetText(std::string text) {
  text_ = std::move(text);
  display_ = ColourFromText(text_);
  // Unreadable text stays in text_ as given; only the Font role then falls back to a default Rgb.
  if (!display_ && role_ == Role::Font)
    display_ = Rgb{};
}

void ColourSetting::SetColour(Rgb colour) {
  text_ = TextFromColour(colour);
  display_ = colour;
}

}  // namespace orv
