// A colour swatch: a small sunken frame painted in the display colour of its colour setting
// (the button-face colour while the setting is empty). A click on it, or Delete or Space while
// it has the focus, reports clicked().
#pragma once

#include <QColor>
#include <QFrame>

#include "core/settings/Colour.h"

namespace orv::gui {

class Swatch : public QFrame {
  Q_OBJECT

 public:
  Swatch(int id, const ColourSetting& setting, QWidget* parent = nullptr);

  // The colour the swatch paints itself in now.
  QColor DisplayColour() const;
  QSize sizeHint() const override;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const ColourSetting& setting_;
  bool pressed_ = false;
};

}  // namespace orv::gui
