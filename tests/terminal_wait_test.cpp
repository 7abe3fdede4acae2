#include "platform/window/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>

#include "tests/support/pseudo_terminal.h"

namespace qvn {
namespace {

using namespace std::chrono_literals;

bool Pending(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

void Send(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// A key wait on a pseudo-terminal in its default, line-edited and echoing state.
class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(terminal_.ok());
    master_ = terminal_.master();
    slave_ = terminal_.slave();
  }

  // Starts a wait and, once it is under way, types `sendMeanwhile`. If the
  // wait has not returned within `limit`, a line end frees it (a line-edited
  // read would have been waiting for one) and the result is empty; otherwise
  // it is the wait's: whether the key was the interrupt character.
  std::optional<bool> WaitResult(std::chrono::milliseconds limit, bool discardTypeahead,
                                 const std::string& sendMeanwhile = "") {
    auto wait = std::async(std::launch::async, [this, discardTypeahead] {
      return WaitForTerminalKey(slave_, discardTypeahead);
    });
    if (!sendMeanwhile.empty()) {
      if (!AwaitWaiting(wait, discardTypeahead)) {
        wait.wait();
        return std::nullopt;  // it did not wait
      }
      Send(master_, sendMeanwhile);
    }
    if (wait.wait_for(limit) == std::future_status::ready) return wait.get();
    Send(master_, "\n\n");
    wait.wait();
    return std::nullopt;
  }
  bool WaitReturnsWithin(std::chrono::milliseconds limit, bool discardTypeahead,
                         const std::string& sendMeanwhile = "") {
    return WaitResult(limit, discardTypeahead, sendMeanwhile).has_value();
  }

  // Until the wait has the terminal raw (so that a key typed now is neither
  // echoed nor taken by the line discipline) and, when it discards typeahead,
  // has dropped it; false when the wait returns first.
  bool AwaitWaiting(std::future<bool>& wait, bool discardTypeahead) {
    for (const auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
      if (wait.wait_for(1ms) == std::future_status::ready) return false;
      if (terminal_.AwaitRawMode(true, 0ms) && !(discardTypeahead && Pending(slave_))) return true;
    }
    return false;
  }

  void ExpectRestored() { EXPECT_TRUE(terminal_.Restored()); }

  test::PseudoTerminalPair terminal_;
  int master_ = -1, slave_ = -1;
};

TEST_F(PseudoTerminal, OneKeyWithoutEnterEndsTheWaitUnechoedAndTheModeIsRestored) {
  EXPECT_TRUE(WaitReturnsWithin(5s, false, "x")) << "the wait needed a whole line";
  EXPECT_FALSE(Pending(slave_));
  EXPECT_FALSE(Pending(master_)) << "the key was echoed";
  ExpectRestored();
}

TEST_F(PseudoTerminal, ACursorKeysEscapeSequenceIsOneKey) {
  Send(master_, "\x1b[A");
  EXPECT_TRUE(WaitReturnsWithin(5s, false));
  EXPECT_FALSE(Pending(slave_)) << "the rest of the sequence would end the next wait";
  ExpectRestored();
}

TEST_F(PseudoTerminal, TypeaheadIsDiscardedWhenAskedAndANewKeyEndsTheWait) {
  Send(master_, "ab");
  EXPECT_TRUE(WaitReturnsWithin(5s, true, "c"));
  EXPECT_FALSE(Pending(slave_));
  ExpectRestored();
}

TEST_F(PseudoTerminal, TypeaheadCountsOtherwise) {
  Send(master_, "a");
  EXPECT_TRUE(WaitReturnsWithin(5s, false));
  ExpectRestored();
}

TEST(TerminalWait, AnythingButATerminalGivesOneByteAndEndOfInputReturns) {
  struct Case {
    const char* what;
    std::string input;
    bool closeWriter;
    std::string left;
  };
  const Case cases[] = {
      {"a byte is a key", "ab", false, "b"},
      {"the last byte, then end of input", "z", true, ""},
      {"end of input at once", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    Send(p[1], c.input);
    if (c.closeWriter) close(p[1]);
    auto wait = std::async(std::launch::async, [&] { WaitForTerminalKey(p[0], false); });
    const bool returned = wait.wait_for(5s) == std::future_status::ready;
    if (!c.closeWriter) close(p[1]);  // frees a wait that hangs
    wait.wait();
    EXPECT_TRUE(returned);
    char rest[8];
    ssize_t n = read(p[0], rest, sizeof rest);
    EXPECT_EQ(std::string(rest, n > 0 ? n : 0), c.left);
    close(p[0]);
  }
}

TEST(TerminalWait, AClosedInputReturnsAtOnce) {
  auto wait = std::async(std::launch::async, [] { WaitForTerminalKey(-1, true); });
  EXPECT_EQ(wait.wait_for(5s), std::future_status::ready);
}

TEST_F(PseudoTerminal, CtrlCEndsTheWaitAsAnInterruptAndOtherKeysDoNot) {
  struct Case {
    const char* what;
    std::string key;
    bool interrupt;
  };
  const Case cases[] = {{"Ctrl+C", "\x03", true}, {"a letter", "c", false}, {"Ctrl+D", "\x04", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Typed during the wait: before it, the terminal's own line discipline
    // would take Ctrl+C as a signal.
    EXPECT_EQ(WaitResult(5s, false, c.key), std::optional<bool>(c.interrupt));
    EXPECT_FALSE(Pending(slave_));
    ExpectRestored();
  }
}

TEST_F(PseudoTerminal, AWakeEndsTheWaitOnATerminalOrAPipeWithNoKeyTaken) {
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "a terminal" : "a pipe");
    int wake[2];
    ASSERT_EQ(pipe(wake), 0);
    const int fd = terminal ? slave_ : input[0];
    auto wait = std::async(std::launch::async, [&] { return WaitForTerminalKey(fd, false, wake[0]); });
    ASSERT_NE(wait.wait_for(200ms), std::future_status::ready) << "did not wait";
    Send(wake[1], "w");
    if (wait.wait_for(5s) != std::future_status::ready) Send(terminal ? master_ : input[1], "\n\n");
    ASSERT_EQ(wait.wait_for(5s), std::future_status::ready) << "the wake did not end the wait";
    EXPECT_FALSE(wait.get());
    // A key typed afterwards is still there for the next reader.
    Send(terminal ? master_ : input[1], "k\n");
    char key = 0;
    EXPECT_EQ(read(fd, &key, 1), 1);
    EXPECT_EQ(key, 'k');
    ExpectRestored();
    close(wake[0]);
    close(wake[1]);
  }
  close(input[0]);
  close(input[1]);
}

}  // namespace
}  // namespace qvn
