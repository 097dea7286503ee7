// Finding a settings page's controls by id, clicking them as a user does, and reading the
// colour a swatch paints.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTest>

#include "gui/pages/Swatch.h"

namespace orv::test {

template <typename W = QWidget>
W* PageControl(QWidget& page, int id) {
  W* w = page.findChild<W*>(QString::number(id));
  EXPECT_NE(w, nullptr) << "no control " << id;
  return w;
}

// Check boxes and radio buttons take clicks on their box and label only: click near the left.
inline void ClickControl(QWidget& page, int id) {
  QWidget* w = PageControl(page, id);
  if (w == nullptr)
    return;
  const bool box =
      qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr;
  QTest::mouseClick(w, Qt::LeftButton, {}, box ? QPoint(6, w->height() / 2) : w->rect().center());
}

// Types text one character at a time, letters beyond ASCII too (QTest::keyClicks takes ASCII).
inline void TypeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

inline QColor SwatchPixel(QWidget& page, int id) {
  gui::Swatch* swatch = PageControl<gui::Swatch>(page, id);
  if (swatch == nullptr)
    return {};
  return swatch->grab().toImage().pixelColor(swatch->rect().center());
}

}  // namespace orv::test
