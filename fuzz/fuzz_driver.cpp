// A small stand-in for a coverage-guided fuzzing engine, for toolchains that
// have none: it replays the files it is given, or runs a fixed number of
// inputs made by simple mutations of the target's seed files. The same seed
// gives the same inputs, so a failure seen once is seen again.
//
//   fuzz_TARGET FILE|DIR ...                      replay files (a directory: every file in it)
//   fuzz_TARGET --iterations N [--seed S] [--seeds DIR] [--max-size BYTES] [--timeout SECONDS]
//
// When an input crashes, trips a sanitizer, fails a property check or runs past
// the timeout, it is written to "crash-TARGET" in the current directory.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

#ifdef QVN_FUZZ_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

#ifndef QVN_FUZZ_SEEDS
#define QVN_FUZZ_SEEDS ""  // the build names the folder of every target's seeds
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// What the signal handlers need; plain globals, as handlers may not allocate.
const uint8_t* currentData = nullptr;
size_t currentSize = 0;
long long currentIteration = -1;
char crashPath[512] = "crash-input";

void Say(const char* text) {
  ssize_t ignored = write(qvn::fuzz::ReportFd(), text, std::strlen(text));
  (void)ignored;
}

void SaveCurrentInput() {
  if (crashPath[0] == 0) return;  // a replayed file is saved already
  int fd = open(crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  size_t done = 0;
  while (done < currentSize) {
    ssize_t n = write(fd, currentData + done, currentSize - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  char line[700];
  std::snprintf(line, sizeof line, "fuzz: input %lld (%zu bytes) written to %s\n", currentIteration,
                currentSize, crashPath);
  Say(line);
}

void OnFatalSignal(int sig) {
  Say(sig == SIGALRM ? "fuzz: input ran past the timeout\n" : "fuzz: input crashed\n");
  SaveCurrentInput();
  if (sig == SIGALRM) _exit(3);
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallHandlers() {
#ifdef QVN_FUZZ_ASAN
  // The sanitizers report on their own; they call back before exiting.
  __sanitizer_set_death_callback(&SaveCurrentInput);
  const int signals[] = {SIGABRT, SIGALRM};
#else
  const int signals[] = {SIGABRT, SIGALRM, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
#endif
  for (int sig : signals) signal(sig, &OnFatalSignal);
}

unsigned timeoutSeconds = 10;

void RunOne(const Bytes& input, long long iteration) {
  // A copy of exactly the input's size, so that a read past its end is caught.
  uint8_t* copy = input.empty() ? nullptr : new uint8_t[input.size()];
  if (copy) std::memcpy(copy, input.data(), input.size());
  currentData = copy;
  currentSize = input.size();
  currentIteration = iteration;
  alarm(timeoutSeconds);
  LLVMFuzzerTestOneInput(copy, input.size());
  alarm(0);
  currentData = nullptr;
  currentSize = 0;
  delete[] copy;
}

Bytes ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "fuzz: cannot read %s\n", file.c_str());
    std::exit(2);
  }
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Files of a directory in name order, so that runs do not depend on the file system.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// splitmix64: small, fast and the same everywhere.
struct Rng {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
  bool OneIn(size_t n) { return Below(n) == 0; }
};

const uint8_t Interesting8[] = {0x00, 0x01, 0x02, 0x7E, 0x7F, 0x80, 0x81, 0xFE, 0xFF, 0x3F,
                                0x40, 0x20, 0x0A, 0x0D, 0x09, '0',  '1',  '5',  '8',  '9',
                                '.',  '\\', '#',  'x',  '-',  '+'};
const uint32_t Interesting32[] = {0,          1,          2,          0x7F,       0x80,
                                  0xFF,       0x100,      0x7F,       0x13F,      0x140,
                                  0xC7,       0xC8,       0x3FFF,     0x4000,     0x7FFF,
                                  0x8000,     0xFFFE,     0xFFFF,     0x10000,    0x7FFFFFFF,
                                  0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
// Words the text formats are made of, and numbers at the edges of their ranges.
const char* const Tokens[] = {"texture ", "grid\n", "grid", "\n", "\r\n", "\\x", "\\\\", "\\",
                              "# ", " ", "\t", "0", "-1", "255", "256", "1302", "2147483647",
                              "2147483648", "4294967296", "18446744073709551616",
                              "9999999999999999999", "texture 7 ", "IHDR", "IDAT", "IEND"};

void WriteLittleEndian(Bytes& d, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width && at + i < d.size(); ++i) d[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void MutateOnce(Bytes& d, Rng& rng, const std::vector<Bytes>& corpus) {
  const size_t n = d.size();
  switch (rng.Below(14)) {
    case 0:  // flip one bit
      if (n) d[rng.Below(n)] ^= static_cast<uint8_t>(1u << rng.Below(8));
      break;
    case 1:  // an interesting byte
      if (n) d[rng.Below(n)] = Interesting8[rng.Below(std::size(Interesting8))];
      break;
    case 2:  // an interesting 16- or 32-bit value, little-endian
      if (n) {
        uint32_t v = Interesting32[rng.Below(std::size(Interesting32))];
        if (rng.OneIn(2)) v = ~v + 1;
        WriteLittleEndian(d, rng.Below(n), v, rng.OneIn(2) ? 2 : 4);
      }
      break;
    case 3: {  // insert a few bytes, random or repeated
      size_t at = rng.Below(n + 1);
      size_t count = 1 + rng.Below(rng.OneIn(8) ? 256 : 8);
      uint8_t fill = static_cast<uint8_t>(rng.Next());
      bool repeat = rng.OneIn(2);
      Bytes ins(count);
      for (uint8_t& b : ins) b = repeat ? fill : static_cast<uint8_t>(rng.Next());
      d.insert(d.begin() + static_cast<ptrdiff_t>(at), ins.begin(), ins.end());
      break;
    }
    case 4:  // delete a range
      if (n) {
        size_t at = rng.Below(n);
        size_t count = 1 + rng.Below(std::min<size_t>(n - at, rng.OneIn(8) ? n : 16));
        d.erase(d.begin() + static_cast<ptrdiff_t>(at), d.begin() + static_cast<ptrdiff_t>(at + count));
      }
      break;
    case 5: {  // splice: this input's head with another's tail
      const Bytes& other = corpus[rng.Below(corpus.size())];
      size_t head = rng.Below(n + 1);
      size_t tail = rng.Below(other.size() + 1);
      d.resize(head);
      d.insert(d.end(), other.begin() + static_cast<ptrdiff_t>(tail), other.end());
      break;
    }
    case 6:  // copy a chunk over another place of the same input
      if (n > 1) {
        size_t from = rng.Below(n), to = rng.Below(n);
        size_t count = 1 + rng.Below(std::min<size_t>(64, n - std::max(from, to)));
        std::memmove(d.data() + to, d.data() + from, count);
      }
      break;
    case 7: {  // a length at an edge: one short, one over, tiny, or cut anywhere
      switch (rng.Below(4)) {
        case 0: if (n) d.pop_back(); break;
        case 1: d.push_back(static_cast<uint8_t>(rng.OneIn(2) ? 0 : rng.Next())); break;
        case 2: d.resize(std::min<size_t>(n, rng.Below(5))); break;
        default: d.resize(rng.Below(n + 1)); break;
      }
      break;
    }
    case 8: {  // a word of the formats
      const char* t = Tokens[rng.Below(std::size(Tokens))];
      size_t at = rng.Below(n + 1);
      d.insert(d.begin() + static_cast<ptrdiff_t>(at), t, t + std::strlen(t));
      break;
    }
    case 9:  // small arithmetic on one byte
      if (n) d[rng.Below(n)] += static_cast<uint8_t>(rng.Below(17) - 8);
      break;
    case 10:  // one random byte
      if (n) d[rng.Below(n)] = static_cast<uint8_t>(rng.Next());
      break;
    case 11:  // a byte the input already holds elsewhere: keeps text formats plausible
      if (n) d[rng.Below(n)] = d[rng.Below(n)];
      break;
    case 12:  // swap two bytes
      if (n) std::swap(d[rng.Below(n)], d[rng.Below(n)]);
      break;
    default:  // a run of random bytes written over the input
      if (n) {
        size_t at = rng.Below(n);
        size_t count = 1 + rng.Below(std::min<size_t>(n - at, 32));
        for (size_t i = 0; i < count; ++i) d[at + i] = static_cast<uint8_t>(rng.Next());
      }
      break;
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: %s FILE|DIR ...\n"
               "       %s --iterations N [--seed S] [--seeds DIR] [--max-size BYTES] "
               "[--timeout SECONDS]\n",
               "fuzz_TARGET", "fuzz_TARGET");
  return 2;
}

bool ParseNumber(const char* text, unsigned long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, 10);
  return errno == 0 && end != text && *end == 0 && text[0] != '-';
}

}  // namespace

int main(int argc, char** argv) {
  const std::string target = std::filesystem::path(argv[0]).filename().string();
  std::snprintf(crashPath, sizeof crashPath, "crash-%s", target.c_str());
  LLVMFuzzerInitialize(&argc, &argv);

  unsigned long long iterations = 0, seed = 1, maxSize = 1 << 16, timeout = timeoutSeconds;
  bool generate = false;
  // The seeds of fuzz_NAME are in the folder NAME of the seeds, so that one
  // build of this driver serves every target.
  std::filesystem::path seedDir;
  if (target.rfind("fuzz_", 0) == 0 && *QVN_FUZZ_SEEDS) seedDir = std::filesystem::path(QVN_FUZZ_SEEDS) / target.substr(5);
  std::vector<std::filesystem::path> replay;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto number = [&](unsigned long long& out) {
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], out)) std::exit(Usage());
      ++i;
    };
    if (arg == "--iterations") number(iterations), generate = true;
    else if (arg == "--seed") number(seed);
    else if (arg == "--max-size") number(maxSize);
    else if (arg == "--timeout") number(timeout);
    else if (arg == "--seeds" && i + 1 < argc) seedDir = argv[++i];
    else if (arg == "--help" || arg.rfind("--", 0) == 0) return Usage();
    else replay.push_back(arg);
  }
  if (generate == !replay.empty()) return Usage();
  timeoutSeconds = static_cast<unsigned>(std::max(1ull, timeout));
  InstallHandlers();

  const auto started = std::chrono::steady_clock::now();
  long long runs = 0;
  if (!generate) {
    for (const auto& item : replay) {
      std::vector<std::filesystem::path> files =
          std::filesystem::is_directory(item) ? FilesIn(item) : std::vector{item};
      for (const auto& file : files) {
        crashPath[0] = 0;
        std::printf("%s: ...\n", file.c_str());
        std::fflush(stdout);
        RunOne(ReadFile(file), runs++);
        std::printf("%s: ok\n", file.c_str());
      }
    }
  } else {
    // The empty input and every seed as it is, then the mutants.
    std::vector<Bytes> corpus{Bytes{}};
    for (const auto& file : FilesIn(seedDir)) corpus.push_back(ReadFile(file));
    for (const Bytes& input : corpus) RunOne(input, runs++);
    // Recent inputs become bases too, so that mutations pile up across iterations.
    std::vector<Bytes> recent;
    Rng rng{seed};
    for (unsigned long long k = 0; k < iterations; ++k) {
      Bytes input = !recent.empty() && rng.OneIn(3) ? recent[rng.Below(recent.size())]
                                                   : corpus[rng.Below(corpus.size())];
      size_t mutations = 1 + rng.Below(rng.OneIn(4) ? 16 : 4);
      for (size_t m = 0; m < mutations; ++m) MutateOnce(input, rng, corpus);
      if (input.size() > maxSize) input.resize(maxSize);
      RunOne(input, runs++);
      if (recent.size() < 64) recent.push_back(std::move(input));
      else recent[rng.Below(recent.size())] = std::move(input);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%s: %lld inputs (%lld accepted) in %.2f s, no failure\n", target.c_str(), runs,
              qvn::fuzz::AcceptedCount(), seconds);
  return 0;
}
