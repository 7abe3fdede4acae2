// Terminating signals turned into a request to stop. SIGINT, SIGTERM and
// SIGHUP (SIGINT and SIGTERM on Windows) only set a flag, which the platform
// reads at its services, presentations and waits, so that the program ends
// through its own stop path: the statistics after play, the keyboard and the
// terminal handed back, and 128 + the signal's number as the exit code.
// Where the program cannot get to a place that reads the flag (blocked on a
// hung X server), it ends StopGraceSeconds after the signal all the same,
// with the same exit code (POSIX systems only).
#pragma once

namespace qvn {

inline constexpr unsigned StopGraceSeconds = 5;

// Installs the handlers for the rest of the process; later calls do nothing.
void CatchStopSignals();

// The first signal caught, or 0 before any.
int CaughtStopSignal();

// A descriptor that becomes readable when the first signal is caught, for
// waits that would otherwise sleep through it; -1 where there is none.
int StopSignalWakeFd();

}  // namespace qvn
