// Compares two crosscheck outputs line by line and names the first place where
// they part: the table entry, the pixel of a frame, the pass of a trace, the
// frame-rate pair or the trigonometric argument. Exit code 0 when the two are
// the same, 1 when they differ, 2 when a file cannot be read.
//
//   crosscheck_compare REFERENCE OTHER [--labels NAME NAME] [--all N]
//
// --all N reports up to N differing lines instead of the first only.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Words(const std::string& line, size_t count) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (words.size() + 1 < count && in >> w) words.push_back(w);
  std::getline(in >> std::ws, w);
  words.push_back(w);
  return words;
}

// What differs between two lines of the same kind, in words.
std::string Describe(const std::string& a, const std::string& b, const std::string& labelA,
                     const std::string& labelB) {
  const std::vector<std::string> wa = Words(a, 4), wb = Words(b, 4);
  const bool sameKey = wa.size() == 4 && wb.size() == 4 && wa[0] == wb[0] && wa[1] == wb[1] &&
                       wa[2] == wb[2];
  if (sameKey && wa[0] == "entry")
    return "table entry " + wa[1] + "[" + wa[2] + "]: " + labelA + " " + wa[3] + ", " + labelB +
           " " + wb[3];
  if (sameKey && wa[0] == "row") {
    size_t x = 0;
    while (x + 1 < wa[3].size() && x + 1 < wb[3].size() && wa[3].compare(x, 2, wb[3], x, 2) == 0)
      x += 2;
    const auto pixel = [x](const std::string& hex) {
      return x + 1 < hex.size() ? std::to_string(std::stoi(hex.substr(x, 2), nullptr, 16))
                                : std::string("none");
    };
    return "frame " + wa[1] + ", pixel (" + std::to_string(x / 2) + ", " + wa[2] + "): " + labelA +
           " " + pixel(wa[3]) + ", " + labelB + " " + pixel(wb[3]);
  }
  if (sameKey && wa[0] == "trace")
    return "trace of run " + wa[1] + " after pass " + wa[2] + ":\n  " + labelA + ": " + wa[3] +
           "\n  " + labelB + ": " + wb[3];
  if (sameKey && wa[0] == "rate")
    return "frame rate of " + wa[1] + " frames in " + wa[2] + " ticks: " + labelA + " \"" + wa[3] +
           "\", " + labelB + " \"" + wb[3] + "\"";
  if (sameKey && wa[0] == "trig")
    return wa[1] + " of the double with bits " + wa[2] + ": " + labelA + " " + wa[3] + ", " +
           labelB + " " + wb[3];
  return "lines differ:\n  " + labelA + ": " + a + "\n  " + labelB + ": " + b;
}

bool ReadLines(const char* path, std::vector<std::string>& lines) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: crosscheck_compare REFERENCE OTHER [--labels NAME NAME] [--all N]\n";
    return 2;
  }
  std::string labelA = argv[1], labelB = argv[2];
  long report = 1;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--labels" && i + 2 < argc) {
      labelA = argv[++i];
      labelB = argv[++i];
    } else if (arg == "--all" && i + 1 < argc) {
      report = std::strtol(argv[++i], nullptr, 10);
    } else {
      std::cerr << "crosscheck_compare: unknown argument " << arg << "\n";
      return 2;
    }
  }
  std::vector<std::string> a, b;
  for (auto [path, lines] : {std::pair{argv[1], &a}, std::pair{argv[2], &b}})
    if (!ReadLines(path, *lines)) {
      std::cerr << "crosscheck_compare: cannot read " << path << "\n";
      return 2;
    }
  if (a.empty() || b.empty()) {
    std::cerr << "crosscheck_compare: " << (a.empty() ? argv[1] : argv[2]) << " is empty\n";
    return 2;
  }

  long differing = 0;
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    if (++differing <= report)
      std::cout << "line " << i + 1 << ": " << Describe(a[i], b[i], labelA, labelB) << "\n";
  }
  if (a.size() != b.size()) {
    ++differing;
    std::cout << labelA << " has " << a.size() << " lines, " << labelB << " " << b.size()
              << "; the first line only one has: "
              << (a.size() > b.size() ? a[common] : b[common]) << "\n";
  }
  if (differing == 0) {
    std::cout << labelA << " and " << labelB << " agree on all " << a.size() << " lines\n";
    return 0;
  }
  std::cout << differing << " differing lines\n";
  return 1;
}
