#include "platform/run_error.h"

#include "platform/platform.h"

namespace qvn {

std::string ErrorText(int code) {
  switch (code) {
    case ErrorFileNotFound: return "file not found";
    case ErrorReadPastEnd: return "file ends before the bytes to be read";
    case ErrorWriteFailed: return "write failed";
    case ErrorOutOfMemory: return "out of memory";
    default: return "error";
  }
}

void RunError(int code, const std::string& subject) {
  std::string report = "Runtime error " + std::to_string(code) + ": ";
  if (!subject.empty()) report += subject + ": ";
  throw ProgramError(code, report + ErrorText(code));
}

int OpenOrStop(const std::string& name) {
  int handle = 0;
  if (int err = Sys().OpenFile(name, handle)) RunError(err, name);
  return handle;
}

void ReadOrStop(int handle, void* buffer, size_t count, const std::string& name) {
  if (int err = Sys().ReadFile(handle, buffer, count)) RunError(err, name);
}

void CloseOrStop(int handle, const std::string& name) {
  if (int err = Sys().CloseFile(handle)) RunError(err, name);
}

void* AllocateOrStop(size_t size) {
  void* block = Sys().AllocateBlock(size);
  if (!block) RunError(ErrorOutOfMemory, "");
  return block;
}

void WriteLineOrStop(const std::string& text) {
  if (int err = Sys().ConsoleLine(text)) RunError(err, "console");
}

}  // namespace qvn
