// Browser key names through the shared scan-code table: a page sends what a
// PC keyboard would, as the window does.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/scan_codes.h"

namespace qvn {
namespace {

using Codes = std::vector<int>;

Codes Press(std::string_view code) {
  const ScanBytes b = PressBytes(UsageOfKeyCode(code));
  return Codes(b.begin(), b.end());
}
Codes Release(std::string_view code) {
  const ScanBytes b = ReleaseBytes(UsageOfKeyCode(code));
  return Codes(b.begin(), b.end());
}

TEST(KeyCodeNames, BytesAsAPcKeyboardSendsThem) {
  struct Case {
    const char* code;
    Codes press, release;
  };
  const Case cases[] = {
      // The keys the program reacts to.
      {"Escape", {0x01}, {0x81}},
      {"Space", {0x39}, {0xB9}},
      {"KeyI", {0x17}, {0x97}},
      {"ArrowUp", {0xE0, 0x48}, {0xE0, 0xC8}},
      {"ArrowDown", {0xE0, 0x50}, {0xE0, 0xD0}},
      {"ArrowLeft", {0xE0, 0x4B}, {0xE0, 0xCB}},
      {"ArrowRight", {0xE0, 0x4D}, {0xE0, 0xCD}},
      {"Numpad8", {0x48}, {0xC8}},
      {"Numpad2", {0x50}, {0xD0}},
      {"Numpad4", {0x4B}, {0xCB}},
      {"Numpad6", {0x4D}, {0xCD}},
      // Rows of the main block, ends and middles.
      {"Backquote", {0x29}, {0xA9}},
      {"Digit1", {0x02}, {0x82}},
      {"Digit0", {0x0B}, {0x8B}},
      {"Backspace", {0x0E}, {0x8E}},
      {"KeyQ", {0x10}, {0x90}},
      {"KeyP", {0x19}, {0x99}},
      {"BracketRight", {0x1B}, {0x9B}},
      {"Enter", {0x1C}, {0x9C}},
      {"CapsLock", {0x3A}, {0xBA}},
      {"KeyA", {0x1E}, {0x9E}},
      {"Quote", {0x28}, {0xA8}},
      {"Backslash", {0x2B}, {0xAB}},
      {"ShiftLeft", {0x2A}, {0xAA}},
      {"IntlBackslash", {0x56}, {0xD6}},
      {"KeyZ", {0x2C}, {0xAC}},
      {"Slash", {0x35}, {0xB5}},
      {"ShiftRight", {0x36}, {0xB6}},
      {"ControlLeft", {0x1D}, {0x9D}},
      {"AltLeft", {0x38}, {0xB8}},
      // The right-hand twins and later additions carry the prefix.
      {"ControlRight", {0xE0, 0x1D}, {0xE0, 0x9D}},
      {"AltRight", {0xE0, 0x38}, {0xE0, 0xB8}},
      {"MetaLeft", {0xE0, 0x5B}, {0xE0, 0xDB}},
      {"OSLeft", {0xE0, 0x5B}, {0xE0, 0xDB}},
      {"MetaRight", {0xE0, 0x5C}, {0xE0, 0xDC}},
      {"ContextMenu", {0xE0, 0x5D}, {0xE0, 0xDD}},
      {"NumpadEnter", {0xE0, 0x1C}, {0xE0, 0x9C}},
      {"NumpadDivide", {0xE0, 0x35}, {0xE0, 0xB5}},
      {"NumpadMultiply", {0x37}, {0xB7}},
      {"NumpadDecimal", {0x53}, {0xD3}},
      {"NumLock", {0x45}, {0xC5}},
      {"Insert", {0xE0, 0x52}, {0xE0, 0xD2}},
      {"PageDown", {0xE0, 0x51}, {0xE0, 0xD1}},
      {"F1", {0x3B}, {0xBB}},
      {"F11", {0x57}, {0xD7}},
      {"F12", {0x58}, {0xD8}},
      {"ScrollLock", {0x46}, {0xC6}},
      {"IntlRo", {0x73}, {0xF3}},
      {"IntlYen", {0x7D}, {0xFD}},
      {"PrintScreen", {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
      {"Pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
      // Names of no PC key, and names that are not written exactly.
      {"F13", {}, {}},
      {"AudioVolumeUp", {}, {}},
      {"Fn", {}, {}},
      {"", {}, {}},
      {"arrowup", {}, {}},
      {"Space ", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Press(c.code), c.press);
    EXPECT_EQ(Release(c.code), c.release);
  }
}

TEST(KeyCodeNames, TheWholeLayoutHasOneCodeEachKey) {
  // Every key a browser names on a 105-key layout but the two with sequences
  // of their own (checked above): each sends a code of its own.
  std::vector<std::string> names = {
      "Escape", "Backquote", "Minus", "Equal", "Backspace", "Tab", "BracketLeft",
      "BracketRight", "Backslash", "CapsLock", "Semicolon", "Quote", "Enter", "ShiftLeft",
      "IntlBackslash", "Comma", "Period", "Slash", "ShiftRight", "ControlLeft", "MetaLeft",
      "AltLeft", "Space", "AltRight", "MetaRight", "ContextMenu", "ControlRight", "ScrollLock",
      "Insert", "Home", "PageUp", "Delete", "End", "PageDown", "ArrowUp", "ArrowLeft",
      "ArrowDown", "ArrowRight", "NumLock", "NumpadDivide", "NumpadMultiply",
      "NumpadSubtract", "NumpadAdd", "NumpadEnter", "NumpadDecimal"};
  for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string("Key") + c);
  for (char c = '0'; c <= '9'; ++c) {
    names.push_back(std::string("Digit") + c);
    names.push_back(std::string("Numpad") + c);
  }
  for (int f = 1; f <= 12; ++f) names.push_back("F" + std::to_string(f));

  std::set<Codes> seen;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Codes press = Press(name);
    ASSERT_FALSE(press.empty());
    EXPECT_TRUE(seen.insert(press).second) << "code shared with another key";
    Codes release = press;
    release.back() |= 0x80;
    EXPECT_EQ(Release(name), release);
  }
}

}  // namespace
}  // namespace qvn
