/*
 * Plays the person at a terminal: keys are written to the master side and the program's output is
 * read from it, while the modes are queried through the slave. The slave stays open here, so the
 * terminal does not hang up when the child exits and its modes can still be compared with the
 * initial ones.
 */
#include "tests/support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/await.h"
#include "tests/support/child_process.h"

namespace qvn::test {

PseudoTerminalPair::PseudoTerminalPair() {
  // O_NOCTTY keeps the terminal from becoming the test's own, and O_CLOEXEC keeps the descriptor
  // out of started programs.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  slavePath_ = ptsname(master_);
  slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Line mode and echo must be on at first, or a program's change to raw mode and back would not
  // show.
  ok_ = slave_ >= 0 && tcgetattr(slave_, &initial_) == 0 && (initial_.c_lflag & ICANON) &&
        (initial_.c_lflag & ECHO);
}

PseudoTerminalPair::~PseudoTerminalPair() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

::testing::AssertionResult PseudoTerminalPair::Restored() const {
  termios now;
  if (tcgetattr(slave_, &now) != 0) return ::testing::AssertionFailure() << "tcgetattr failed";
  if (now.c_lflag != initial_.c_lflag || now.c_iflag != initial_.c_iflag ||
      now.c_oflag != initial_.c_oflag || now.c_cc[VMIN] != initial_.c_cc[VMIN] ||
      now.c_cc[VTIME] != initial_.c_cc[VTIME])
    return ::testing::AssertionFailure()
           << "modes left changed: lflag " << std::hex << now.c_lflag << " (was " << initial_.c_lflag
           << "), iflag " << now.c_iflag << " (was " << initial_.c_iflag << ")";
  return ::testing::AssertionSuccess();
}

std::string PseudoTerminalPair::Stty() const {
  return CommandOutput("stty -a -F " + slavePath_ + " 2>&1").value_or("stty did not run");
}

void PseudoTerminalPair::Type(const std::string& keys) const {
  ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

// Takes what is available without waiting and adds it to everything read before. Carriage returns
// are dropped because the terminal sends "\n" as "\r\n", so callers can search for plain "\n".
const std::string& PseudoTerminalPair::Output() {
  pollfd p{master_, POLLIN, 0};
  char buffer[4096];
  while (poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i)
      if (buffer[i] != '\r') output_ += buffer[i];
  }
  return output_;
}

// Searches the output from the start, so text shown earlier matches at once.
bool PseudoTerminalPair::AwaitOutput(const std::string& text, std::chrono::milliseconds limit) {
  return AwaitTrue([&] { return Output().find(text) != std::string::npos; }, limit);
}

bool PseudoTerminalPair::AwaitRawMode(bool raw, std::chrono::milliseconds limit) const {
  return AwaitTrue(
      [&] {
        termios now;
        // Raw here means ICANON off; with raw false this waits for line mode to return.
        return tcgetattr(slave_, &now) == 0 && !(now.c_lflag & ICANON) == raw;
      },
      limit, std::chrono::milliseconds(5));
}

}  // namespace qvn::test
