/*
 * Checks the bytes that a key press and a key release turn into, in two ways. A table written out
 * by hand pins exact sequences for chosen keys, including those with a prefix, those with long
 * sequences and those that send nothing. A sweep over SDL's whole scancode range then tests the
 * rules that the table cannot cover key by key: short sequences, a release that follows from the
 * press, and no code shared by unrelated keys. Both compare through the same conversion to a list
 * of integers.
 */
#include "platform/scan_codes.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace qvn {
namespace {

using Codes = std::vector<int>;

// Widening to int lets the results be compared with the plain lists in the table, and makes a
// failed check print numbers rather than characters.
Codes AsCodes(const ScanBytes& b) { return Codes(b.begin(), b.end()); }

TEST(ScanCodes, PressAndReleaseBytesAsAPcKeyboardSendsThem) {
  struct Case {
    SDL_Scancode key;
    Codes press, release;
  };
  // A plain release is the press with 0x80 added to its last byte: 0x39 becomes 0xB9, and 0xE0
  // 0x48 becomes 0xE0 0xC8. Print Screen releases its two codes in reverse order, and Pause sends
  // everything on the press, so its release list is empty.
  const Case cases[] = {
      // The keys the program reacts to.
      {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
      {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
      {SDL_SCANCODE_I, {0x17}, {0x97}},
      {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
      {SDL_SCANCODE_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
      {SDL_SCANCODE_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
      {SDL_SCANCODE_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
      // The keypad arrows are the original keys: no prefix.
      {SDL_SCANCODE_KP_8, {0x48}, {0xC8}},
      {SDL_SCANCODE_KP_2, {0x50}, {0xD0}},
      {SDL_SCANCODE_KP_4, {0x4B}, {0xCB}},
      {SDL_SCANCODE_KP_6, {0x4D}, {0xCD}},
      // Rows of the main block, ends and middles.
      {SDL_SCANCODE_GRAVE, {0x29}, {0xA9}},
      {SDL_SCANCODE_1, {0x02}, {0x82}},
      {SDL_SCANCODE_0, {0x0B}, {0x8B}},
      {SDL_SCANCODE_EQUALS, {0x0D}, {0x8D}},
      {SDL_SCANCODE_BACKSPACE, {0x0E}, {0x8E}},
      {SDL_SCANCODE_TAB, {0x0F}, {0x8F}},
      {SDL_SCANCODE_Q, {0x10}, {0x90}},
      {SDL_SCANCODE_P, {0x19}, {0x99}},
      {SDL_SCANCODE_RIGHTBRACKET, {0x1B}, {0x9B}},
      {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
      {SDL_SCANCODE_CAPSLOCK, {0x3A}, {0xBA}},
      {SDL_SCANCODE_A, {0x1E}, {0x9E}},
      {SDL_SCANCODE_L, {0x26}, {0xA6}},
      {SDL_SCANCODE_APOSTROPHE, {0x28}, {0xA8}},
      {SDL_SCANCODE_BACKSLASH, {0x2B}, {0xAB}},
      {SDL_SCANCODE_NONUSHASH, {0x2B}, {0xAB}},
      {SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}},
      {SDL_SCANCODE_NONUSBACKSLASH, {0x56}, {0xD6}},
      {SDL_SCANCODE_Z, {0x2C}, {0xAC}},
      {SDL_SCANCODE_M, {0x32}, {0xB2}},
      {SDL_SCANCODE_SLASH, {0x35}, {0xB5}},
      {SDL_SCANCODE_RSHIFT, {0x36}, {0xB6}},
      {SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},
      {SDL_SCANCODE_LALT, {0x38}, {0xB8}},
      // The right-hand twins and later additions carry the prefix.
      {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
      {SDL_SCANCODE_LGUI, {0xE0, 0x5B}, {0xE0, 0xDB}},
      {SDL_SCANCODE_APPLICATION, {0xE0, 0x5D}, {0xE0, 0xDD}},
      {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
      {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
      {SDL_SCANCODE_KP_MULTIPLY, {0x37}, {0xB7}},
      {SDL_SCANCODE_KP_PERIOD, {0x53}, {0xD3}},
      {SDL_SCANCODE_NUMLOCKCLEAR, {0x45}, {0xC5}},
      {SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
      {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
      {SDL_SCANCODE_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
      {SDL_SCANCODE_END, {0xE0, 0x4F}, {0xE0, 0xCF}},
      {SDL_SCANCODE_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}},
      {SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
      // Function keys: F11 and F12 came later and sit apart.
      {SDL_SCANCODE_F1, {0x3B}, {0xBB}},
      {SDL_SCANCODE_F10, {0x44}, {0xC4}},
      {SDL_SCANCODE_F11, {0x57}, {0xD7}},
      {SDL_SCANCODE_F12, {0x58}, {0xD8}},
      {SDL_SCANCODE_SCROLLLOCK, {0x46}, {0xC6}},
      // The two keys with sequences of their own.
      {SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
      {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
      // Keys a PC keyboard never had send nothing.
      {SDL_SCANCODE_F13, {}, {}},
      {SDL_SCANCODE_VOLUMEUP, {}, {}},
      {SDL_SCANCODE_UNKNOWN, {}, {}},
  };
  for (const Case& c : cases) {
    // Names the key in any failure below, since the values alone would not tell which row was at
    // fault.
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    EXPECT_EQ(AsCodes(PressBytes(c.key)), c.press);
    EXPECT_EQ(AsCodes(ReleaseBytes(c.key)), c.release);
  }
}

TEST(ScanCodes, EveryMappedKeyHasItsOwnCodeAndReleasesWithTheHighBit) {
  // Two positions may only share a code where they are one key under two names.
  std::map<Codes, SDL_Scancode> owner;
  int mapped = 0;
  for (int k = 0; k < SDL_NUM_SCANCODES; ++k) {
    const SDL_Scancode key = static_cast<SDL_Scancode>(k);
    // Their sequences are longer than two bytes and do not follow the release rule checked here;
    // the table above covers them.
    if (key == SDL_SCANCODE_PRINTSCREEN || key == SDL_SCANCODE_PAUSE) continue;
    const Codes press = AsCodes(PressBytes(key));
    if (press.empty()) {
      // A key that is silent when pressed must be silent when released too, or the reader would
      // see a release without a press.
      EXPECT_TRUE(AsCodes(ReleaseBytes(key)).empty()) << SDL_GetScancodeName(key);
      continue;
    }
    ++mapped;
    SCOPED_TRACE(SDL_GetScancodeName(key));
    // Fatal, so that a longer sequence ends the sweep; the checks below allow for one code with at
    // most one prefix byte.
    ASSERT_LE(press.size(), 2u);
    if (press.size() == 2) {
      EXPECT_EQ(press[0], 0xE0);
    }
    // The high bit must be clear in the press. If it were already set, setting it for the release
    // would change nothing and the two could not be told apart.
    EXPECT_LT(press.back(), 0x80);
    Codes release = press;
    // Only the last byte changes; a 0xE0 prefix is repeated as it is.
    release.back() |= 0x80;
    EXPECT_EQ(AsCodes(ReleaseBytes(key)), release);
    // The whole sequence is the map's key, so keypad 8 (0x48) and the up arrow (0xE0 0x48) do not
    // clash. When a sequence is already present, emplace keeps the first owner and returns it.
    auto [it, fresh] = owner.emplace(press, key);
    if (!fresh) {
      // The direction is fixed because the loop climbs through the scancodes and SDL numbers
      // BACKSLASH just before NONUSHASH, so BACKSLASH is the recorded owner.
      EXPECT_TRUE(key == SDL_SCANCODE_NONUSHASH && it->second == SDL_SCANCODE_BACKSLASH)
          << "shares its code with " << SDL_GetScancodeName(it->second);
    }
  }
  // The whole 101/102-key layout: letters, digits, punctuation, modifiers,
  // function keys, navigation block and keypad.
  EXPECT_GE(mapped, 101);
}

}  // namespace
}  // namespace qvn
