#include "tests/support/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace qvn::test {

PseudoTerminalPair::PseudoTerminalPair() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  slavePath_ = ptsname(master_);
  slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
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

}  // namespace qvn::test
