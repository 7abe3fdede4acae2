// qvntool share and unshare: a level and a run to a link's fragment and back,
// byte for byte, in the format the browser's pages read and write; and every
// fault of a fragment, which anyone can make, one clear line.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/formats/share_fragment.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

const fs::path DataSet = fs::path(QVN_BINARY_DIR) / "data";
const fs::path WalkKeys = fs::path(QVN_SOURCE_DIR) / "tests/browser/scripts/walk.keys";

// The format as the pages make it, written out here on its own: base64url
// without padding of the version byte and a zlib stream at zlib's default
// level, as the browser's CompressionStream('deflate') writes it.
std::string Base64Url(const test::Bytes& bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    const size_t chars = std::min<size_t>(4, (bytes.size() - i) * 4 / 3 + 1);
    for (size_t k = 0; k < chars; ++k) text += alphabet[(n >> (18 - 6 * k)) & 63];
  }
  return text;
}

test::Bytes Deflate(const test::Bytes& bytes, int level = Z_DEFAULT_COMPRESSION) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  test::Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), level), Z_OK);
  out.resize(size);
  return out;
}

test::Bytes Inflate(const test::Bytes& stream) {
  test::Bytes out(tool::MaxSharePayload);
  uLongf size = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
  out.resize(size);
  return out;
}

std::string Fragment(const test::Bytes& compressed, uint8_t version = 1) {
  test::Bytes bytes = {version};
  bytes.insert(bytes.end(), compressed.begin(), compressed.end());
  return Base64Url(bytes);
}

test::Bytes Concat(test::Bytes a, const test::Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

test::Bytes BytesOf(const std::string& text) { return test::Bytes(text.begin(), text.end()); }

// Standard output of a run that succeeds without a word on standard error,
// without its last line feed.
std::string Shared(const std::vector<std::string>& args, const fs::path& cwd) {
  const test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, cwd);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  if (run.out.empty()) return "";
  EXPECT_EQ(run.out.back(), '\n');
  return run.out.substr(0, run.out.size() - 1);
}

TEST(Share, TheDefaultLevelAndAKeyScriptComeBackByteForByte) {
  test::TempDir dir;
  const test::Bytes map = test::ReadBytes(DataSet / "qvntut8.map"), keys = test::ReadBytes(WalkKeys);

  const std::string level = Shared({"share", (DataSet / "qvntut8.map").string()}, dir.path());
  const std::string run = Shared({"share", (DataSet / "qvntut8.map").string(), "--keys", WalkKeys.string()}, dir.path());
  // A level of the default kind travels in a link of a few hundred bytes.
  EXPECT_LT(level.size(), 1500u);
  // What the fragment holds, read as the pages read it.
  for (const auto& [fragment, payload] : {std::pair{level, map}, std::pair{run, Concat(map, keys)}}) {
    const test::Bytes compressed = tool::CompressedOf(fragment);
    EXPECT_EQ(Inflate(compressed), payload);
    EXPECT_EQ(fragment, Fragment(compressed)) << "base64url of the version byte and the stream, unpadded";
  }

  // Back from the fragment alone, from a whole link, from standard input, and
  // a fragment packed at another level of compression, as a browser may.
  EXPECT_EQ(Shared({"unshare", level, "-o", "a"}, dir.path()), "");
  EXPECT_EQ(test::ReadBytes(dir / "a/qvntut8.map"), map);
  EXPECT_FALSE(fs::exists(dir / "a/run.keys"));
  Shared({"unshare", "https://example.org/qvn/index.html?fps=35#" + run, "-o", "b"}, dir.path());
  EXPECT_EQ(test::ReadBytes(dir / "b/qvntut8.map"), map);
  EXPECT_EQ(test::ReadBytes(dir / "b/run.keys"), keys);
  test::WriteBytes(dir / "link.txt", BytesOf("#" + Fragment(Deflate(Concat(map, keys))) + "\n"));
  const test::ToolRun piped = test::RunTool(
      "/bin/sh", {"-c", std::string(QVNTOOL_PATH) + " unshare - -o c < link.txt"}, dir.path());
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(test::ReadBytes(dir / "c/qvntut8.map"), map);
  EXPECT_EQ(test::ReadBytes(dir / "c/run.keys"), keys);

}

TEST(Share, UnshareReplacesADifferingFileOnlyWhenForced) {
  test::TempDir dir;
  fs::create_directory(dir / "set");
  test::WriteDataSet(dir / "set");
  const test::Bytes mine = test::ReadBytes(dir / "set/qvntut8.map");
  const std::string link = Shared({"share", (DataSet / "qvntut8.map").string()}, dir.path());
  test::ToolRun run = test::RunTool(QVNTOOL_PATH, {"unshare", link, "-o", "set"}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "qvntool: set/qvntut8.map: differs from the link's; not overwritten without --force\n");
  EXPECT_EQ(test::ReadBytes(dir / "set/qvntut8.map"), mine);
  Shared({"unshare", "--force", link, "-o", "set"}, dir.path());
  EXPECT_EQ(test::ReadBytes(dir / "set/qvntut8.map"), test::ReadBytes(DataSet / "qvntut8.map"));
  // The same bytes again are no difference.
  Shared({"unshare", link, "-o", "set"}, dir.path());
}

TEST(Share, EachFaultOfALinkIsOneLineAndWritesNothing) {
  test::TempDir dir;
  const test::Bytes map = test::ReadBytes(DataSet / "qvntut8.map");
  test::Bytes nine = map;
  nine[LevelFileSize - 1] = 9;  // cell (100, 100)
  const std::string good = Fragment(Deflate(map));
  // Bytes that unpack to far more than a level and a run: a zip bomb in small.
  const test::Bytes bomb = Deflate(test::Bytes(tool::MaxSharePayload * 40, 0), Z_BEST_COMPRESSION);
  test::Bytes damaged = Deflate(map);
  damaged[0] ^= 0x01;
  struct Case {
    std::string fragment, message;
  };
  const Case cases[] = {
      {"", "the link holds no level: its fragment, after the '#', is empty"},
      {"https://example.org/index.html#", "the link holds no level: its fragment, after the '#', is empty"},
      {good.substr(0, 100) + "*" + good.substr(100), "the link's fragment has '*' at character 101, which base64url does not use"},
      {good + "=", "the link's fragment has '=' at character " + std::to_string(good.size() + 1) + ", which base64url does not use"},
      {"A", "the link's fragment is cut short or damaged at its end"},
      {"AR", "the link's fragment is cut short or damaged at its end"},
      {Fragment(Deflate(map), 2), "the link is of version 2; only version 1 is known here"},
      {"AQ", "the link is cut short: its compressed data ends early"},
      {good.substr(0, good.size() / 8 * 4), "the link is cut short: its compressed data ends early"},
      {Fragment(damaged), "the link is damaged: its compressed data has an incorrect header check"},
      {Fragment(Concat(Deflate(map), {0, 0, 0})), "the link has 3 bytes after the end of its compressed data"},
      {Fragment(bomb), "the link unpacks to more than 273936 bytes"},
      {Fragment(Deflate(test::Bytes(map.begin(), map.begin() + 100))), "the link's level is cut short: 100 bytes of 11792"},
      {Fragment(Deflate(nine)), "the link's level: cell (100, 100) holds code 9; cell codes go from 0 to 8"},
      {Fragment(Deflate(Concat(map, BytesOf("3 72\n4 1000\n")))),
       "the link's key script:2: scan code '1000' is not a decimal from 0 to 255"},
      {std::string(tool::MaxFragmentChars + 1, 'A'), "the link's fragment is 524289 characters long; at most 524288 are read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment.substr(0, 60));
    test::WriteBytes(dir / "link.txt", BytesOf(c.fragment));
    // From standard input, where a link of any length fits.
    const test::ToolRun run = test::RunTool(
        "/bin/sh", {"-c", std::string(QVNTOOL_PATH) + " unshare - -o out < link.txt"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "qvntool: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
}

TEST(Share, RefusesWhatALinkCannotCarry) {
  test::TempDir dir;
  LevelMapRecord level = test::ClosedLevel();
  test::Cell(level, 50, 50) = 9;
  test::WriteBytes(dir / "nine.map", test::LevelBytes(level));
  test::WriteBytes(dir / "empty.keys", {});
  test::WriteBytes(dir / "bad.keys", BytesOf("1 72\nfive 1\n"));
  test::WriteBytes(dir / "long.keys", test::Bytes(tool::MaxSharedKeyScript + 1, '\n'));
  const std::string map = (DataSet / "qvntut8.map").string();
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string line;
  };
  const Case cases[] = {
      {{"share", "nine.map"}, 1, "qvntool: nine.map: cell (50, 50) holds code 9; cell codes go from 0 to 8"},
      {{"share", map, "--keys", "empty.keys"}, 1, "qvntool: empty.keys: is empty; share the level alone"},
      {{"share", map, "--keys", "bad.keys"}, 1, "qvntool: bad.keys:2: frame number 'five' is not a decimal from 0 to 2147483647"},
      {{"share", map, "--keys", "long.keys"}, 1, "qvntool: long.keys: 262145 bytes; a link carries a key script of at most 262144"},
      {{"share", map, "--keys"}, 2, "qvntool: share: --keys needs a key script; usage: qvntool share MAP [--keys KEYS]"},
      {{"unshare", "AQ"}, 2, "qvntool: unshare: unshare needs FRAGMENT and -o DIR; usage: qvntool unshare FRAGMENT|LINK|- -o DIR [--force]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const test::ToolRun run = test::RunTool(QVNTOOL_PATH, c.args, dir.path());
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, c.line + "\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace qvn
