// How the program stops on a failed file operation or allocation, or when the
// user interrupts it (with an empty report): the error travels up to the
// driver, which restores what it must and exits with the error number.
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace qvn {

struct ProgramError : std::runtime_error {
  ProgramError(int code, const std::string& report) : std::runtime_error(report), code(code) {}
  int code;
};

// Stops with a numbered run-time error about `subject` (a file name, or
// empty), shown safely; `reason` replaces the usual wording of the number
// when the system gave a reason of its own.
[[noreturn]] void RunError(int code, const std::string& subject, const std::string& reason = "");

// The usual wording of an error number.
std::string ErrorText(int code);

// A system error number (errno) in words, starting in lower case: "no space
// left on device".
std::string ErrnoText(int error);
// The same for an error code of the standard library's file functions.
std::string ErrorCodeText(const std::error_code& error);

// Checked services: each stops the program on failure.
int OpenOrStop(const std::string& name);
void ReadOrStop(int handle, void* buffer, size_t count, const std::string& name);
void CloseOrStop(int handle, const std::string& name);
void* AllocateOrStop(size_t size);
void WriteLineOrStop(const std::string& text);

}  // namespace qvn
