// Colour settings: the six-digit colour text that the pages write into HTML, and the display
// colour of the swatch that shows it, kept in agreement.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour of a text of six hexadecimal digits (either case); nullopt for any other text.
std::optional<Rgb> ColourFromText(std::string_view text);
// Six upper-case hexadecimal digits, red, green, blue.
std::string TextFromColour(Rgb colour);

class ColourSetting {
 public:
  // A swatch colour shows the button-face colour while it is empty; the header font's colour
  // has no swatch and shows black for a text that is not a colour.
  enum class Role { Swatch, Font };

  explicit ColourSetting(Role role = Role::Swatch, std::string text = {});

  const std::string& text() const { return text_; }
  // nullopt stands for the toolkit's button-face colour.
  const std::optional<Rgb>& display() const { return display_; }
  Role role() const { return role_; }

  void SetText(std::string text);
  void SetColour(Rgb colour);
  void Clear() { SetText({}); }

  friend bool operator==(const ColourSetting& a, const ColourSetting& b) {
    return a.text_ == b.text_ && a.display_ == b.display_;
  }

 private:
  Role role_;
  std::string text_;
  std::optional<Rgb> display_;
};

}  // namespace orv
