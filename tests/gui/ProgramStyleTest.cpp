#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "gui/ProgramStyle.h"

namespace orv::test {
namespace {

// The overflow arrows the program's style makes when first needed are its base style's, in
// every size, mode and state a button asks for.
TEST(ProgramStyle, TheOverflowArrowsAreTheBaseStylesOwn) {
  gui::ProgramStyle style;
  for (const QStyle::StandardPixmap arrow :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    SCOPED_TRACE(static_cast<int>(arrow));
    const QIcon deferred = style.standardIcon(arrow);
    const QIcon direct = style.baseStyle()->standardIcon(arrow);
    ASSERT_FALSE(direct.isNull());
    EXPECT_FALSE(deferred.isNull());
    EXPECT_EQ(deferred.availableSizes(), direct.availableSizes());
    for (const int size : {16, 24, 32}) {
      for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
        for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
          EXPECT_EQ(deferred.actualSize(QSize(size, size), mode, state),
                    direct.actualSize(QSize(size, size), mode, state));
          EXPECT_EQ(deferred.pixmap(size, mode, state).toImage(),
                    direct.pixmap(size, mode, state).toImage())
              << size << " " << mode << " " << state;
        }
      }
    }
  }
  // Every other icon is the base style's as it stands.
  EXPECT_EQ(style.standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage(),
            style.baseStyle()->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage());
}

}  // namespace
}  // namespace orv::test
