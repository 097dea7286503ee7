// The header-font chooser: the toolkit's font dialog has no colour, so this composes it with a
// colour choice. Returns nullopt when the user cancels.
#pragma once

#include <optional>

#include <QColor>
#include <QDialog>

#include "core/settings/HeaderFont.h"

class QFontDialog;
class QPushButton;

namespace orv::gui {

std::optional<FontChoice> RunHeaderFontDialog(const FontPreset& preset, QWidget* parent);

// A family as the toolkit lists it, without the foundry it adds in brackets when the family is
// installed from several: the name a page's font element gives the browser.
QString BrowserFamily(const QString& family);

// The dialog behind RunHeaderFontDialog: the font dialog's face, style, size and effects, and
// a colour that starts at black.
class HeaderFontDialog : public QDialog {
  Q_OBJECT

 public:
  HeaderFontDialog(const FontPreset& preset, QWidget* parent = nullptr);

  // What the dialog holds now, as the header font takes it.
  FontChoice Choice() const;
  QFontDialog* fontDialog() const { return fontDialog_; }
  QColor colour() const { return colour_; }
  void SetColour(const QColor& colour);

 private:
  void ChooseColour();

  // The stored face, and the face the font dialog selected for it.
  QString presetFace_;
  QString shownFamily_;
  QFontDialog* fontDialog_ = nullptr;
  QPushButton* colourButton_ = nullptr;
  QColor colour_ = Qt::black;
};

}  // namespace orv::gui
