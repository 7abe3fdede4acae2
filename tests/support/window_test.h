// A test that plays in a real window: an X server and a data set of its
// own, skipped with a note where the X tools are missing.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_data.h"
#include "tests/support/x_server.h"

namespace qvn::test {

class WindowTest : public ::testing::Test {
 protected:
  // Tools the test needs beyond Xvfb, xdotool and xwininfo.
  explicit WindowTest(std::vector<std::string> alsoNeeded = {}) : alsoNeeded_(std::move(alsoNeeded)) {}

  void SetUp() override {
    if (const std::string missing = MissingXTools(alsoNeeded_); !missing.empty())
      GTEST_SKIP() << missing << "; window tests skipped";
    display_.emplace();
    if (display_->name().empty()) GTEST_SKIP() << "Xvfb did not start; window tests skipped";
    WriteDataSet(data_.path());
  }

  TempDir data_;
  std::optional<XServer> display_;

 private:
  std::vector<std::string> alsoNeeded_;
};

}  // namespace qvn::test
