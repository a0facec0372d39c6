// libFuzzer target: arbitrary bytes as korvanel.dat of a whole run of the
// driver, in a scratch folder that holds the outputs of an earlier run.
// Besides the sanitizers' checks it aborts when a run breaks what the
// driver promises of the two files: after status 0 a whole report and
// shape file, after status 1 (data that cannot be read, the one failure a
// scratch folder allows) the echo alone and an empty shape file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "cubicfit.h"

namespace {

void require(bool holds, const char *what) {
  if (!holds) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

std::string file(const char *name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const char *name, const std::string &bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

long lines(const std::string &text) {
  long n = 0;
  for (const char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

char folder[] = "/tmp/cubicfit-fuzz-XXXXXX";

// The scratch folder goes when the fuzzer ends.
void remove_folder() {
  for (const char *name :
       {"korvanel.dat", "output_curve.dat", "output_shape.dat"})
    std::remove(name);
  rmdir(folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/) {
  require(mkdtemp(folder) != nullptr && chdir(folder) == 0, "scratch folder");
  require(std::atexit(remove_folder) == 0, "clean-up");
  // The program's messages are expected for many inputs; keep them quiet.
  require(std::freopen("/dev/null", "w", stdout) != nullptr, "stdout");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  put("korvanel.dat", std::string(reinterpret_cast<const char *>(data), size));
  put("output_curve.dat", "old report\n");
  put("output_shape.dat", "old shape\n");
  const int status = run_files();
  const std::string report = file("output_curve.dat");
  const std::string shape = file("output_shape.dat");
  require(status == 0 || status == 1, "exit status");
  require(lines(report) == (status == 0 ? 8 : 6), "report lines");
  require(lines(shape) == (status == 0 ? 21 : 0), "shape lines");
  require(report.size() <= 1 << 15 && shape.size() <= 1 << 15, "output size");
  return 0;
}
