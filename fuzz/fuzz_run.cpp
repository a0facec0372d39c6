// libFuzzer target: arbitrary bytes as korvanel.dat of a whole run of the
// driver, in a scratch folder that holds the outputs of an earlier run.
// Besides the sanitizers' checks it aborts when a run breaks what the
// driver promises of the two files: after status 0 a whole report and
// shape file, after status 1 (data that cannot be read, the one failure a
// scratch folder allows) the echo alone and an empty shape file.  The run
// alone is made in the scratch folder; everything else, the fuzzer's own
// reading of the corpus and writing of inputs, in the folder it was
// started in, so that its paths may be relative.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "cubicfit.h"
#include "messages.h"
#include "output_files.h"

namespace {

// The lines of the report: a heading and a line of values for each of x, y
// and t, then the two formula lines.
constexpr long echo_lines = 3 * 2;
constexpr long report_lines = echo_lines + 2;

char folder[] = "/tmp/cubicfit-fuzz-XXXXXX";
int home = -1;  // the folder the fuzzer was started in

void require(bool holds, const char *what) {
  if (!holds) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    // The fuzzer writes the input that broke it where it was started.
    if (home >= 0 && fchdir(home) != 0) std::perror("fchdir");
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

// The scratch folder goes when the fuzzer ends.
void remove_folder() {
  for (const char *name : {input_name, report_name, shape_name})
    std::remove((std::string(folder) + "/" + name).c_str());
  rmdir(folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/) {
  home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  require(home >= 0 && mkdtemp(folder) != nullptr, "scratch folder");
  require(std::atexit(remove_folder) == 0, "clean-up");
  // The program's messages are expected for many inputs; keep them quiet.
  require(std::freopen("/dev/null", "w", stdout) != nullptr, "stdout");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  require(chdir(folder) == 0, "into the scratch folder");
  put(input_name, std::string(reinterpret_cast<const char *>(data), size));
  put(report_name, "old report\n");
  put(shape_name, "old shape\n");
  const int status = run_files();
  const std::string report = file(report_name);
  const std::string shape = file(shape_name);
  require(status == 0 || status == 1, "exit status");
  require(lines(report) == (status == 0 ? report_lines : echo_lines),
          "report lines");
  require(lines(shape) == (status == 0 ? n_points : 0), "shape lines");
  require(report.size() <= held_size && shape.size() <= held_size,
          "output size");
  require(fchdir(home) == 0, "back to the fuzzer's folder");
  return 0;
}
