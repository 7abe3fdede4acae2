// A pseudo-terminal for tests of key waits and of programs run in one: the
// master side to type on and read from, the slave side in its default
// line-edited, echoing state, opened without becoming the test's controlling
// terminal.
#pragma once

#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace qvn::test {

class PseudoTerminalPair {
 public:
  PseudoTerminalPair();
  ~PseudoTerminalPair();
  PseudoTerminalPair(const PseudoTerminalPair&) = delete;
  PseudoTerminalPair& operator=(const PseudoTerminalPair&) = delete;

  // Whether the system gave one, line-edited and echoing.
  bool ok() const { return ok_; }
  int master() const { return master_; }
  int slave() const { return slave_; }
  const std::string& slavePath() const { return slavePath_; }

  // Whether the slave's modes are as they were at the start.
  ::testing::AssertionResult Restored() const;
  // `stty -a` of the slave: every mode and control character, as a user compares them.
  std::string Stty() const;

  // Bytes typed on the master, as keys on a keyboard.
  void Type(const std::string& keys) const;
  // Everything written to the slave so far, line ends as written (no CRs).
  const std::string& Output();
  // Until the output holds `text`, for up to `limit`; whether it does.
  bool AwaitOutput(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Until the slave is in raw mode (a key wait is under way) or, with `raw`
  // false, line-edited again; for up to `limit`.
  bool AwaitRawMode(bool raw, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

 private:
  int master_ = -1, slave_ = -1;
  std::string slavePath_;
  termios initial_{};
  bool ok_ = false;
  std::string output_;
};

}  // namespace qvn::test
