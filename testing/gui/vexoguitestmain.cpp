// The main of the GUI tests: GoogleTest with the one QApplication, made off screen unless
// QT_QPA_PLATFORM is set (test discovery runs the programs while building, without a display).

#include <gtest/gtest.h>

#include <QApplication>

#include "qvexoregisterclasses.h"

int main(int argc, char **argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no application.
  if (::testing::GTEST_FLAG(list_tests))
    return RUN_ALL_TESTS();
  QvexoPreferOffscreenPlatform();
  QApplication application(argc, argv);
  QvexoRegisterClasses();
  return RUN_ALL_TESTS();
}
