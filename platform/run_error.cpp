/*
 * Turns failed platform calls into a thrown ProgramError that carries the error number and a
 * one-line report. The OrStop functions call Sys() and pass a nonzero result, or a null block, to
 * RunError, which does not return, so their callers go on only after success.
 */
#include "platform/run_error.h"

#include <cctype>
#include <cstring>

#include "platform/platform.h"
#include "text/escaped.h"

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

namespace {

// "No such file" becomes "no such file"; an acronym like "I/O error" stays.
std::string StartingInLowerCase(std::string text) {
  // The second letter tells a word from an acronym, so a single letter stays as it is. The casts
  // matter: isupper and tolower are undefined for negative char values.
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      !std::isupper(static_cast<unsigned char>(text[1])))
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

std::string ErrnoText(int error) { return StartingInLowerCase(std::strerror(error)); }

std::string ErrorCodeText(const std::error_code& error) { return StartingInLowerCase(error.message()); }

void RunError(int code, const std::string& subject, const std::string& reason) {
  std::string report = "Runtime error " + std::to_string(code) + ": ";
  if (!subject.empty()) report += EscapedPath(subject) + ": ";
  throw ProgramError(code, report + (reason.empty() ? ErrorText(code) : reason));
}

int OpenOrStop(const std::string& name) {
  int handle = 0;
  // FileFailureReason takes no handle, so it is asked straight after the failed call, before any
  // other file operation.
  if (int err = Sys().OpenFile(name, handle)) RunError(err, name, Sys().FileFailureReason());
  return handle;
}

void ReadOrStop(int handle, void* buffer, size_t count, const std::string& name) {
  if (int err = Sys().ReadFile(handle, buffer, count)) RunError(err, name, Sys().FileFailureReason());
}

void CloseOrStop(int handle, const std::string& name) {
  // Without a reason, the report falls back on ErrorText's wording of the number.
  if (int err = Sys().CloseFile(handle)) RunError(err, name);
}

void* AllocateOrStop(size_t size) {
  void* block = Sys().AllocateBlock(size);
  // The empty subject leaves its part out: the number is followed directly by "out of memory".
  if (!block) RunError(ErrorOutOfMemory, "");
  return block;
}

void WriteLineOrStop(const std::string& text) {
  if (int err = Sys().ConsoleLine(text)) RunError(err, "console");
}

}  // namespace qvn
