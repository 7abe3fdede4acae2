// Bytes from outside as messages show them: one line, no control sequence,
// valid UTF-8 as it is, long tokens cut to ShownLimit characters.
#include "text/escaped.h"

#include <gtest/gtest.h>

namespace qvn {
namespace {

TEST(Escaped, ControlBytesAndInvalidUtf8AreHexWhileTextStays) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain name.vga", "plain name.vga"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1b[2J", "\\x1b[2J"},
      {"line\nfeed\r", "line\\x0afeed\\x0d"},
      {"del\x7f", "del\\x7f"},
      {"caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x99\x82"},
      {"\xff\xfe", "\\xff\\xfe"},
      {"cut \xc3", "cut \\xc3"},                      // a sequence that ends early
      {"\xc0\xaf", "\\xc0\\xaf"},                      // an overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},             // a surrogate
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},               // C1 CSI, as UTF-8
      {"a\xe2\x80\xa8" "b", "a\\xe2\\x80\\xa8b"},      // line separator
      {"\xe2\x80\xae" "evil", "\\xe2\\x80\\xaeevil"},  // right-to-left override
  };
  for (const auto& [bytes, shown] : cases) {
    EXPECT_EQ(Escaped(bytes), shown);
    EXPECT_EQ(OneLine(bytes), shown);
  }
  EXPECT_EQ(Quoted("a\tb"), "'a\\x09b'");
}

TEST(Escaped, LongTokensKeepBothEndsWithinTheLimitWhileLinesAreNeverCut) {
  EXPECT_EQ(Escaped(std::string(60, 'a')), std::string(60, 'a'));
  const std::string path = "dir/" + std::string(100, 'm') + "/name.vga";
  const std::string shown = Escaped(path);
  EXPECT_EQ(shown.size(), ShownLimit);
  EXPECT_EQ(shown.rfind("dir/mmm", 0), 0u) << shown;
  EXPECT_TRUE(shown.ends_with("mm/name.vga")) << shown;
  EXPECT_NE(shown.find("..."), std::string::npos) << shown;
  EXPECT_EQ(OneLine(path), path);

  // As a path each name is a token: a deep real path is shown whole, a name
  // too long for a token is cut, and so is a path too long for a line.
  const std::string deep = "/home/someone/projects/games/levels/a-maze-of-my-own/textures/wall1.vga";
  EXPECT_EQ(EscapedPath(deep), deep);
  EXPECT_EQ(EscapedPath(path), "dir/" + Escaped(std::string(100, 'm')) + "/name.vga");
  EXPECT_EQ(EscapedPath("a\nb/c\x1b"), "a\\x0ab/c\\x1b");
  std::string slashes;
  for (int i = 0; i < 1000; ++i) slashes += "ab/";
  const std::string cutPath = EscapedPath(slashes + "end");
  EXPECT_EQ(cutPath.size(), PathShownLimit);
  EXPECT_TRUE(cutPath.ends_with("/ab/ab/end")) << cutPath;

  // A megabyte of control bytes: one short line, no escape cut in two.
  const std::string storm(1 << 20, '\x1b');
  const std::string cut = Escaped(storm);
  EXPECT_LE(cut.size(), ShownLimit);
  const std::string head = cut.substr(0, cut.find("..."));
  const std::string tail = cut.substr(cut.find("...") + 3);
  EXPECT_EQ(head.size() % 4, 0u) << cut;
  EXPECT_EQ(tail.size() % 4, 0u) << cut;
  EXPECT_EQ(cut.find('\x1b'), std::string::npos);

  // Multi-byte characters count as one and are never split.
  std::string arrows;
  for (int i = 0; i < 80; ++i) arrows += "\xe2\x86\x92";
  const std::string shortened = Escaped(arrows);
  EXPECT_EQ(OneLine(shortened), shortened) << "a character was split";
  EXPECT_EQ(shortened.size(), (ShownLimit - 3) * 3 + 3);
}

}  // namespace
}  // namespace qvn
