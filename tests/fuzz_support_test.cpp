// The fuzz targets' failure reports stay visible while a target has silenced
// standard error around a chatty call, under libFuzzer as under the replay
// driver: both call LLVMFuzzerInitialize first, as done here.
#include <gtest/gtest.h>

#include "fuzz/fuzz_support.h"

namespace {

TEST(FuzzSupportDeathTest, PropertyFailureWhileStderrIsSilencedIsReported) {
  EXPECT_DEATH(
      {
        LLVMFuzzerInitialize(nullptr, nullptr);
        qvn::fuzz::QuietStderr quiet;
        qvn::fuzz::Fail("reported while quiet");
      },
      "property failed: reported while quiet");
}

#ifdef QVN_FUZZ_ASAN
TEST(FuzzSupportDeathTest, SanitizerReportWhileStderrIsSilencedIsShown) {
  EXPECT_DEATH(
      {
        LLVMFuzzerInitialize(nullptr, nullptr);
        qvn::fuzz::QuietStderr quiet;
        volatile char* bytes = new char[4];
        bytes[4] = 1;
        delete[] bytes;
      },
      "heap-buffer-overflow");
}
#endif

}  // namespace
