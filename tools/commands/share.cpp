// qvntool share and unshare: a level file, and a key script with it, to and
// from the fragment of a link that the browser's pages play and edit.
#include <cstdio>

#include "tools/commands/commands.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/key_script_file.h"
#include "tools/formats/level_file.h"
#include "tools/formats/share_fragment.h"
#include "tools/formats/zlib_stream.h"

namespace qvn::tool {

namespace {

// The name under which unshare writes a run's key script beside the level.
constexpr const char* SharedKeysName = "run.keys";

// The key script's text as the file holds it: a link carries only so much,
// so a longer file is refused without being read whole.
std::string ReadSharedKeys(const std::string& file) {
  const FileHead head = ReadFileHead(file, MaxSharedKeyScript + 1);
  if (head.size == 0) throw std::runtime_error(file + ": is empty; share the level alone");
  if (head.size > MaxSharedKeyScript)
    throw std::runtime_error(file + ": " + std::to_string(head.size) + " bytes; a link carries a key script of at most " +
                             std::to_string(MaxSharedKeyScript));
  std::string text(head.bytes.begin(), head.bytes.end());
  ParseKeyScript(text, file);
  return text;
}

// The fragment from the command line, or from standard input for "-", where a
// link too long for a command line fits; read no further than a fragment can be.
std::string FragmentText(const std::string& argument) {
  if (argument != "-") return argument;
  std::string text;
  char buffer[4096];
  while (text.size() <= MaxFragmentChars + 2) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
    text.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  if (std::ferror(stdin)) throw std::runtime_error("standard input: cannot be read");
  // The line end a pasted or piped link comes with.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

int Share(const Args& args) {
  std::string map, keys;
  bool haveKeys = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--keys") {
      keys = OptionValue(args, i, "a key script");
      haveKeys = true;
    } else if (!args[i].empty() && args[i][0] == '-') {
      throw UsageError{"unknown option " + Quoted(args[i])};
    } else if (map.empty()) {
      map = args[i];
    } else {
      throw UsageError{"one level file at a time"};
    }
  }
  if (map.empty()) throw UsageError{"share needs a MAP"};
  const LevelMapRecord level = ReadLevelFile(map);
  SharedLevel shared;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&level);
  shared.level.assign(bytes, bytes + sizeof level);
  if (haveKeys) shared.keys = ReadSharedKeys(keys);
  const std::string fragment = FragmentOf(ZlibCompress(SharePayload(shared)));
  std::printf("%s\n", fragment.c_str());
  return 0;
}

int Unshare(const Args& args) {
  std::string fragment, dir;
  bool haveFragment = false, force = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") dir = OptionValue(args, i, "a directory");
    else if (args[i] == "--force") force = true;
    else if (args[i] != "-" && !args[i].empty() && args[i][0] == '-') throw UsageError{"unknown option " + Quoted(args[i])};
    else if (!haveFragment) {
      fragment = args[i];
      haveFragment = true;
    } else throw UsageError{"one link at a time"};
  }
  if (!haveFragment || dir.empty()) throw UsageError{"unshare needs FRAGMENT and -o DIR"};
  const std::vector<uint8_t> compressed = CompressedOf(FragmentText(fragment));
  std::vector<uint8_t> payload;
  try {
    payload = ZlibDecompress(compressed, MaxSharePayload);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(std::string("the link ") + e.what());
  }
  const SharedLevel shared = ReadSharePayload(payload);
  std::vector<DataFile> files = {{"qvntut8.map", shared.level}};
  if (shared.keys) files.push_back({SharedKeysName, std::vector<uint8_t>(shared.keys->begin(), shared.keys->end())});
  const std::vector<std::filesystem::path> differing = WriteFilesInto(dir, files, force);
  for (const std::filesystem::path& file : differing)
    std::fprintf(stderr, "qvntool: %s: differs from the link's; not overwritten without --force\n",
                 file.string().c_str());
  return differing.empty() ? 0 : 1;
}

}  // namespace qvn::tool
