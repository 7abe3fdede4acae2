/*
 * Runs the program once headless with an empty demo: exit code 0 after one frame.
 */
#include <gtest/gtest.h>
#include "tests/support/test_data.h"
#include "shell/driver.h"
TEST(Smoke, Runs) {
  qvn::test::TempDir dir;
  qvn::test::WriteDataSet(dir.path());
  auto p = qvn::test::InstallHeadless(dir.path());
  p->SetDemo({});
  EXPECT_EQ(qvn::RunProgram(), 0);
  EXPECT_EQ(qvn::FrameCount, 1);
}
