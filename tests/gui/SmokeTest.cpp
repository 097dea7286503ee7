/*
 * Shows one plain widget, so a failure here points to the Qt application setup rather than to
 * gallery code.
 */
#include <gtest/gtest.h>

#include <QWidget>

TEST(GuiSmoke, OffscreenApplicationRuns) {
  QWidget w;
  w.show();
  EXPECT_TRUE(w.isVisible());
}
