// A pseudo-terminal for tests of key waits: the master side to type on, the
// slave side in its default line-edited, echoing state, opened without
// becoming the test's controlling terminal.
#pragma once

#include <termios.h>

#include <gtest/gtest.h>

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

 private:
  int master_ = -1, slave_ = -1;
  std::string slavePath_;
  termios initial_{};
  bool ok_ = false;
};

}  // namespace qvn::test
