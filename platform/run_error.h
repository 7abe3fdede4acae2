// How the program stops on a failed file operation or allocation, or when the
// user interrupts it (with an empty report): the error travels up to the
// driver, which restores what it must and exits with the error number.
#pragma once

#include <stdexcept>
#include <string>

namespace qvn {

struct ProgramError : std::runtime_error {
  ProgramError(int code, const std::string& report) : std::runtime_error(report), code(code) {}
  int code;
};

// Stops with a numbered run-time error about `subject` (a file name, or empty).
[[noreturn]] void RunError(int code, const std::string& subject);

// The usual wording of an error number.
std::string ErrorText(int code);

// Checked services: each stops the program on failure.
int OpenOrStop(const std::string& name);
void ReadOrStop(int handle, void* buffer, size_t count, const std::string& name);
void CloseOrStop(int handle, const std::string& name);
void* AllocateOrStop(size_t size);
void WriteLineOrStop(const std::string& text);

}  // namespace qvn
