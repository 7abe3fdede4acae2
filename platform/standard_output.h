// Standard output as a program leaves it: everything written to it flushed
// and checked, so that a full disk, /dev/full or a closed descriptor is an
// error and not a silent loss.
#pragma once

#include <string>

namespace qvn {

// Puts standard output through a stream that keeps the system's reason when
// a write fails (the C library keeps only that one did), buffered as the
// standard one is. First thing in main, before anything is written.
void WatchStandardOutput();

// Empty when everything written to standard output got out; otherwise the
// system's reason ("no space left on device").
std::string StandardOutputFailure();

// A failure the caller has reported in words of its own: nothing is left for
// the check at exit.
void ForgetStandardOutputFailure();

}  // namespace qvn
