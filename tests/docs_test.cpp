// The README and docs/ stay true to the tree: every relative link names a file
// (and a heading) that exists, every document is reachable from the README,
// every picture is what the command shown beside it makes (or what a browser
// test compares), and the steps of a level of your own leave the work tree clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/pictures/png_image.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

const fs::path Source = QVN_SOURCE_DIR;

struct Document {
  fs::path path;
  std::string text;
};

// README.md and every Markdown file of docs/.
std::vector<Document> Documents() {
  std::vector<Document> docs = {{Source / "README.md", test::ReadText(Source / "README.md")}};
  for (const fs::directory_entry& e : fs::directory_iterator(Source / "docs"))
    if (e.path().extension() == ".md") docs.push_back({e.path(), test::ReadText(e.path())});
  return docs;
}

// Lines outside indented code blocks, where Markdown reads links.
std::vector<std::string> ProseLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("    ", 0) != 0 && line.rfind('\t', 0) != 0) lines.push_back(line);
  return lines;
}

// The targets of inline links and pictures: ](target).
std::vector<std::string> LinkTargets(const std::string& text) {
  std::vector<std::string> targets;
  for (const std::string& line : ProseLines(text)) {
    for (size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
      const size_t end = line.find(')', at + 2);
      if (end != std::string::npos) targets.push_back(line.substr(at + 2, end - at - 2));
    }
  }
  return targets;
}

// The anchor a heading gets: lower case, spaces to hyphens, other punctuation
// dropped; a repeated heading gets -1, -2, ... after the first.
std::set<std::string> HeadingAnchors(const std::string& text) {
  std::set<std::string> anchors;
  std::map<std::string, int> seen;
  for (const std::string& line : ProseLines(text)) {
    if (line.empty() || line[0] != '#') continue;
    std::string anchor;
    for (char c : line.substr(line.find_first_not_of('#'))) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (std::isalnum(u) || c == '-' || c == '_') anchor += static_cast<char>(std::tolower(u));
      else if (c == ' ') anchor += '-';
    }
    anchor.erase(0, anchor.find_first_not_of('-'));
    const int n = seen[anchor]++;
    anchors.insert(n == 0 ? anchor : anchor + "-" + std::to_string(n));
  }
  return anchors;
}

TEST(Docs, EveryRelativeLinkNamesAFileAndAHeadingThatExist) {
  const std::vector<Document> docs = Documents();
  ASSERT_GT(docs.size(), 1u) << "no documents in docs/";
  std::set<fs::path> linkedFromReadme;
  for (const Document& doc : docs) {
    for (const std::string& target : LinkTargets(doc.text)) {
      SCOPED_TRACE(doc.path.filename().string() + ": " + target);
      if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
      const size_t hash = target.find('#');
      const std::string file = target.substr(0, hash);
      const fs::path named = file.empty() ? doc.path : (doc.path.parent_path() / file).lexically_normal();
      if (!fs::exists(named)) {
        ADD_FAILURE() << "no such file";
        continue;
      }
      if (doc.path.filename() == "README.md") linkedFromReadme.insert(named);
      if (hash == std::string::npos) continue;
      if (named.extension() != ".md") {
        ADD_FAILURE() << "an anchor into a file that is not a document";
        continue;
      }
      const std::string anchor = target.substr(hash + 1);
      EXPECT_TRUE(HeadingAnchors(test::ReadText(named)).count(anchor)) << "no heading makes #" << anchor;
    }
  }
  // A document nobody can reach from the front page is as good as lost: each
  // is linked from the README or from a document reached so.
  std::set<fs::path> reached = linkedFromReadme;
  for (size_t before = 0; before != reached.size();) {
    before = reached.size();
    for (const Document& doc : docs) {
      if (!reached.count(doc.path.lexically_normal())) continue;
      for (const std::string& target : LinkTargets(doc.text)) {
        const std::string file = target.substr(0, target.find('#'));
        if (!file.empty() && file.find("://") == std::string::npos)
          reached.insert((doc.path.parent_path() / file).lexically_normal());
      }
    }
  }
  for (const Document& doc : docs) {
    if (doc.path.parent_path() == Source / "docs") {
      EXPECT_TRUE(reached.count(doc.path.lexically_normal())) << doc.path << " cannot be reached from README.md";
    }
  }
}

// A picture shown in the documents, with the command that makes it on the
// default data set:
//   cd build/data && ../qvntool COMMAND ARGS -o ../../docs/NAME.png
struct PictureCommand {
  std::string document;
  std::vector<std::string> args;  // after qvntool, the output left out
  std::string picture;            // NAME.png
};

std::vector<PictureCommand> PictureCommands(const std::vector<Document>& docs) {
  const std::string prefix = "cd build/data && ../qvntool ", output = "-o ../../docs/";
  std::vector<PictureCommand> commands;
  for (const Document& doc : docs) {
    std::istringstream in(doc.text);
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(prefix), to = line.find(output);
      if (at == std::string::npos || to == std::string::npos) continue;
      PictureCommand command{doc.path.filename().string(), {}, {}};
      std::istringstream words(line.substr(at + prefix.size(), to - at - prefix.size()));
      for (std::string word; words >> word;) command.args.push_back(word);
      std::istringstream(line.substr(to + output.size())) >> command.picture;
      commands.push_back(command);
    }
  }
  return commands;
}

TEST(Docs, EachPictureIsWhatTheCommandBesideItMakes) {
  const std::vector<Document> docs = Documents();
  const std::vector<PictureCommand> commands = PictureCommands(docs);
  test::TempDir dir;
  const test::ToolRun assets = test::RunTool(QVNTOOL_PATH, {"assets", dir.path().string()}, dir.path());
  ASSERT_EQ(assets.exitCode, 0) << assets.err;

  std::set<std::string> made;
  for (const PictureCommand& c : commands) {
    SCOPED_TRACE(c.document + ": " + c.picture);
    made.insert(c.picture);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", "made.png"});
    const test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const tool::RgbImage now = tool::ReadPng(dir / "made.png");
    const tool::RgbImage shown = tool::ReadPng(Source / "docs" / c.picture);
    EXPECT_EQ(now.width, shown.width);
    EXPECT_EQ(now.height, shown.height);
    EXPECT_TRUE(now.rgb == shown.rgb) << "make it again with the command in " << c.document;
    const bool embedded = std::any_of(docs.begin(), docs.end(), [&](const Document& doc) {
      const std::vector<std::string> targets = LinkTargets(doc.text);
      return std::any_of(targets.begin(), targets.end(), [&](const std::string& t) {
        return fs::path(t).filename() == c.picture;
      });
    });
    EXPECT_TRUE(embedded) << "no document shows the picture";
  }
  // The lesson page's screenshot is the browser test's to keep true: it
  // compares the page with the picture that its --screenshot makes.
  const std::string screenshot = "tests/browser/learn.test.mjs ";
  for (const Document& doc : docs) {
    std::istringstream in(doc.text);
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(screenshot), to = line.find("--screenshot docs/");
      if (at == std::string::npos || to == std::string::npos) continue;
      std::string picture;
      std::istringstream(line.substr(to + std::string("--screenshot docs/").size())) >> picture;
      EXPECT_TRUE(fs::exists(Source / "docs" / picture)) << picture;
      made.insert(picture);
    }
  }
  // Every picture in docs/ has its command, so none can drift unseen; a
  // picture of a page is the one its browser test takes and compares.
  std::string browserTests;
  for (const fs::directory_entry& e : fs::directory_iterator(Source / "tests/browser"))
    if (e.path().extension() == ".mjs") browserTests += test::ReadText(e.path());
  for (const fs::directory_entry& e : fs::directory_iterator(Source / "docs")) {
    if (e.path().extension() != ".png" || made.count(e.path().filename().string())) continue;
    EXPECT_NE(browserTests.find("'" + e.path().filename().string() + "'"), std::string::npos)
        << e.path() << " is made by no command in the documents and compared by no browser test";
  }
}

TEST(Docs, ALevelOfYourOwnLeavesTheWorkTreeClean) {
  // docs/levels.md keeps a level of your own in mydata/ at the top of the source.
  if (!fs::exists("/usr/bin/git") || !fs::exists(Source / ".git")) GTEST_SKIP() << "not a git work tree";
  for (const char* file : {"mydata/qvntut8.map", "mydata/mylevel.txt", "mydata/mywall.vga"}) {
    test::ToolRun ignored = test::RunTool("/usr/bin/git", {"check-ignore", "-q", "--no-index", file}, Source);
    EXPECT_EQ(ignored.exitCode, 0) << file << ": " << ignored.err;
  }
  // Nothing else of the tree is ignored by that.
  EXPECT_NE(test::RunTool("/usr/bin/git", {"check-ignore", "-q", "--no-index", "tools/mylevel.txt"}, Source).exitCode, 0);
  const std::string steps = test::ReadText(Source / "docs/levels.md");
  for (const char* step : {"qvntool assets mydata", "-o mydata/mylevel.txt", "map compile mydata/mylevel.txt -o mydata/qvntut8.map"})
    EXPECT_NE(steps.find(step), std::string::npos) << step;
}

}  // namespace
}  // namespace qvn
