#include "platform/scan_codes.h"

namespace qvn {

namespace {

constexpr uint8_t Extended = 0xE0;
constexpr uint8_t ReleaseBit = 0x80;

// The two keys with sequences of their own.
constexpr KeyUsage UsagePrintScreen = 0x46;
constexpr KeyUsage UsagePause = 0x48;

struct KeyPosition {
  KeyUsage usage;
  std::string_view code;  // KeyboardEvent.code; empty where the browser has no name of its own
  uint8_t make;
  bool extended;  // sent after an E0h prefix
};

// Keys are listed by position, row by row as on the keyboard.
constexpr KeyPosition Keys[] = {
    {0x29, "Escape", 0x01, false},
    {0x3A, "F1", 0x3B, false},
    {0x3B, "F2", 0x3C, false},
    {0x3C, "F3", 0x3D, false},
    {0x3D, "F4", 0x3E, false},
    {0x3E, "F5", 0x3F, false},
    {0x3F, "F6", 0x40, false},
    {0x40, "F7", 0x41, false},
    {0x41, "F8", 0x42, false},
    {0x42, "F9", 0x43, false},
    {0x43, "F10", 0x44, false},
    {0x44, "F11", 0x57, false},
    {0x45, "F12", 0x58, false},
    {0x47, "ScrollLock", 0x46, false},

    {0x35, "Backquote", 0x29, false},
    {0x1E, "Digit1", 0x02, false},
    {0x1F, "Digit2", 0x03, false},
    {0x20, "Digit3", 0x04, false},
    {0x21, "Digit4", 0x05, false},
    {0x22, "Digit5", 0x06, false},
    {0x23, "Digit6", 0x07, false},
    {0x24, "Digit7", 0x08, false},
    {0x25, "Digit8", 0x09, false},
    {0x26, "Digit9", 0x0A, false},
    {0x27, "Digit0", 0x0B, false},
    {0x2D, "Minus", 0x0C, false},
    {0x2E, "Equal", 0x0D, false},
    {0x2A, "Backspace", 0x0E, false},

    {0x2B, "Tab", 0x0F, false},
    {0x14, "KeyQ", 0x10, false},
    {0x1A, "KeyW", 0x11, false},
    {0x08, "KeyE", 0x12, false},
    {0x15, "KeyR", 0x13, false},
    {0x17, "KeyT", 0x14, false},
    {0x1C, "KeyY", 0x15, false},
    {0x18, "KeyU", 0x16, false},
    {0x0C, "KeyI", 0x17, false},
    {0x12, "KeyO", 0x18, false},
    {0x13, "KeyP", 0x19, false},
    {0x2F, "BracketLeft", 0x1A, false},
    {0x30, "BracketRight", 0x1B, false},
    {0x28, "Enter", 0x1C, false},

    {0x39, "CapsLock", 0x3A, false},
    {0x04, "KeyA", 0x1E, false},
    {0x16, "KeyS", 0x1F, false},
    {0x07, "KeyD", 0x20, false},
    {0x09, "KeyF", 0x21, false},
    {0x0A, "KeyG", 0x22, false},
    {0x0B, "KeyH", 0x23, false},
    {0x0D, "KeyJ", 0x24, false},
    {0x0E, "KeyK", 0x25, false},
    {0x0F, "KeyL", 0x26, false},
    {0x33, "Semicolon", 0x27, false},
    {0x34, "Quote", 0x28, false},
    // The key beside Enter: one position, whichever name the layout gives it.
    // Browsers call it Backslash in both cases.
    {0x31, "Backslash", 0x2B, false},
    {0x32, "", 0x2B, false},

    {0xE1, "ShiftLeft", 0x2A, false},
    {0x64, "IntlBackslash", 0x56, false},
    {0x1D, "KeyZ", 0x2C, false},
    {0x1B, "KeyX", 0x2D, false},
    {0x06, "KeyC", 0x2E, false},
    {0x19, "KeyV", 0x2F, false},
    {0x05, "KeyB", 0x30, false},
    {0x11, "KeyN", 0x31, false},
    {0x10, "KeyM", 0x32, false},
    {0x36, "Comma", 0x33, false},
    {0x37, "Period", 0x34, false},
    {0x38, "Slash", 0x35, false},
    {0xE5, "ShiftRight", 0x36, false},

    {0xE0, "ControlLeft", 0x1D, false},
    {0xE3, "MetaLeft", 0x5B, true},
    {0xE2, "AltLeft", 0x38, false},
    {0x2C, "Space", 0x39, false},
    {0xE6, "AltRight", 0x38, true},
    {0xE7, "MetaRight", 0x5C, true},
    {0x65, "ContextMenu", 0x5D, true},
    {0xE4, "ControlRight", 0x1D, true},

    // Keys of Japanese and Brazilian layouts.
    {0x87, "IntlRo", 0x73, false},
    {0x88, "KanaMode", 0x70, false},
    {0x89, "IntlYen", 0x7D, false},
    {0x8A, "Convert", 0x79, false},
    {0x8B, "NonConvert", 0x7B, false},

    // The separate navigation and cursor block.
    {0x49, "Insert", 0x52, true},
    {0x4A, "Home", 0x47, true},
    {0x4B, "PageUp", 0x49, true},
    {0x4C, "Delete", 0x53, true},
    {0x4D, "End", 0x4F, true},
    {0x4E, "PageDown", 0x51, true},
    {0x52, "ArrowUp", 0x48, true},
    {0x50, "ArrowLeft", 0x4B, true},
    {0x51, "ArrowDown", 0x50, true},
    {0x4F, "ArrowRight", 0x4D, true},

    // The numeric keypad: its digits share their codes with the cursor block,
    // without the prefix.
    {0x53, "NumLock", 0x45, false},
    {0x54, "NumpadDivide", 0x35, true},
    {0x55, "NumpadMultiply", 0x37, false},
    {0x56, "NumpadSubtract", 0x4A, false},
    {0x5F, "Numpad7", 0x47, false},
    {0x60, "Numpad8", 0x48, false},
    {0x61, "Numpad9", 0x49, false},
    {0x57, "NumpadAdd", 0x4E, false},
    {0x5C, "Numpad4", 0x4B, false},
    {0x5D, "Numpad5", 0x4C, false},
    {0x5E, "Numpad6", 0x4D, false},
    {0x59, "Numpad1", 0x4F, false},
    {0x5A, "Numpad2", 0x50, false},
    {0x5B, "Numpad3", 0x51, false},
    {0x58, "NumpadEnter", 0x1C, true},
    {0x62, "Numpad0", 0x52, false},
    {0x63, "NumpadDecimal", 0x53, false},
};

// Names of the sequence keys, and those older browsers gave the system keys.
struct CodeName {
  std::string_view code;
  KeyUsage usage;
};
constexpr CodeName OtherCodes[] = {
    {"PrintScreen", UsagePrintScreen},
    {"Pause", UsagePause},
    {"OSLeft", 0xE3},
    {"OSRight", 0xE7},
};

const KeyPosition* Find(KeyUsage key) {
  for (const KeyPosition& k : Keys)
    if (k.usage == key) return &k;
  return nullptr;
}

ScanBytes Bytes(std::initializer_list<uint8_t> list) {
  ScanBytes b;
  for (uint8_t v : list) b.bytes[b.count++] = v;
  return b;
}

}  // namespace

ScanBytes PressBytes(KeyUsage key) {
  // Print Screen presents itself as a fake left Shift plus keypad '*'; Pause
  // as Ctrl+NumLock behind E1h, press and release at once.
  if (key == UsagePrintScreen) return Bytes({Extended, 0x2A, Extended, 0x37});
  if (key == UsagePause) return Bytes({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
  const KeyPosition* k = Find(key);
  if (!k) return {};
  return k->extended ? Bytes({Extended, k->make}) : Bytes({k->make});
}

ScanBytes ReleaseBytes(KeyUsage key) {
  if (key == UsagePrintScreen) return Bytes({Extended, 0xB7, Extended, 0xAA});
  if (key == UsagePause) return {};
  const KeyPosition* k = Find(key);
  if (!k) return {};
  const uint8_t code = static_cast<uint8_t>(k->make | ReleaseBit);
  return k->extended ? Bytes({Extended, code}) : Bytes({code});
}

KeyUsage UsageOfKeyCode(std::string_view code) {
  if (code.empty()) return 0;
  for (const KeyPosition& k : Keys)
    if (k.code == code) return k.usage;
  for (const CodeName& c : OtherCodes)
    if (c.code == code) return c.usage;
  return 0;
}

}  // namespace qvn
