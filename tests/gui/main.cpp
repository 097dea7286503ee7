// GUI tests run with a QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "support/StateHome.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // No GUI test writes into the real user's state folder.
  ::testing::AddGlobalTestEnvironment(new orv::test::StateHomeEnvironment);
  return RUN_ALL_TESTS();
}
