/*
 * Parses short key scripts from string literals and compares the resulting events, their formatted
 * text or the exact error message. Parsing and formatting are also checked against each other, so
 * a script must survive the trip through text unchanged.
 */
#include "tools/formats/key_script_file.h"

#include <gtest/gtest.h>

namespace qvn {
namespace {

TEST(KeyScript, ParsesFramesCodesCommentsAndBlankLines) {
  const KeyScript s = ParseKeyScript(
      "# walk\n\n   \t\n0 72\n  12  200 1   # stop, quit\r\n5 57 185\n3 23\n  # last\n", "k");
  // Events come out in frame order, so frame 3 precedes frame 5 although written after it. Codes
  // of one frame keep their written order: 200 before 1 at frame 12.
  const std::vector<KeyEvent> expected = {{0, 72}, {3, 23}, {5, 57}, {5, 185}, {12, 200}, {12, 1}};
  EXPECT_EQ(s.events, expected);
  EXPECT_EQ(s.LastFrame(), 12u);
  EXPECT_TRUE(s.HasEscPress());
  EXPECT_FALSE(ParseKeyScript("4 129\n", "k").HasEscPress());  // a release is not a press
  EXPECT_EQ(ParseKeyScript("", "k").LastFrame(), 0u);
}

TEST(KeyScript, FormatReadsBackToTheSameScript) {
  const KeyScript s = ParseKeyScript("0 72 75\n9 203\n9 200\n2147483647 1\n", "k");
  EXPECT_EQ(ParseKeyScript(FormatKeyScript(s), "again"), s);
  // Dropping as many characters as an empty script formats to leaves just the event lines. The two
  // entries for frame 9 merge into one line, 203 still before 200.
  EXPECT_EQ(FormatKeyScript(ParseKeyScript("9 203\n0 72\n9 200\n", "k")).substr(
                FormatKeyScript({}).size()),
            "0 72\n9 203 200\n");
}

TEST(KeyScript, MalformedLinesNameFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"0 72\nx 1\n", "demo.keys:2: frame number 'x' is not a decimal from 0 to 2147483647"},
      {"-1 72\n", "demo.keys:1: frame number '-1' is not a decimal from 0 to 2147483647"},
      {"2147483648 1\n", "demo.keys:1: frame number '2147483648' is not a decimal from 0 to 2147483647"},
      {"\n\n7\n", "demo.keys:3: frame 7 names no scan code"},
      {"1 256\n", "demo.keys:1: scan code '256' is not a decimal from 0 to 255"},
      {"1 72 0x48\n", "demo.keys:1: scan code '0x48' is not a decimal from 0 to 255"},
      {"1 7.5\n", "demo.keys:1: scan code '7.5' is not a decimal from 0 to 255"},
      {"1 +72\n", "demo.keys:1: scan code '+72' is not a decimal from 0 to 255"},
      {"99999999999999999999999 1\n",
       "demo.keys:1: frame number '99999999999999999999999' is not a decimal from 0 to 2147483647"},
  };
  for (const Case& c : cases) {
    try {
      ParseKeyScript(c.text, "demo.keys");
      // Without this, a malformed text that parsed would pass unnoticed.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const KeyScriptError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(KeyScript, AMissingFileIsAnError) {
  EXPECT_THROW(LoadKeyScript("/nonexistent/keys.txt"), KeyScriptError);
}

}  // namespace
}  // namespace qvn
