// libFuzzer target: arbitrary bytes as the contents of the input file, run
// through the program's own reading, fitting and sampling over in-memory
// streams.  Besides the sanitizers' checks it aborts when the report or the
// shape output breaks its line structure.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cubicfit.h"

namespace {

void require(bool holds, const char *what) {
  if (!holds) {
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
  }
}

// Splits text into lines, each without its '\n'; text must end with '\n'.
std::vector<std::vector<char>> split_lines(const char *text, size_t len) {
  std::vector<std::vector<char>> lines;
  require(len == 0 || text[len - 1] == '\n', "output ends with a line end");
  std::vector<char> line;
  for (size_t i = 0; i < len; ++i) {
    if (text[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(text[i]);
    }
  }
  return lines;
}

size_t tabs(const std::vector<char> &line) {
  size_t n = 0;
  for (char c : line) n += c == '\t' ? 1 : 0;
  return n;
}

bool starts_with(const std::vector<char> &line, const char *prefix) {
  const size_t n = std::strlen(prefix);
  return line.size() >= n && std::memcmp(line.data(), prefix, n) == 0;
}

void check_report(const char *text, size_t len, bool data_read) {
  const auto lines = split_lines(text, len);
  require(lines.size() == (data_read ? 8U : 6U), "report line count");
  const char names[] = {'x', 'y', 't'};
  for (size_t v = 0; v < 3; ++v) {
    const std::vector<char> &heading = lines[2 * v];
    const std::vector<char> &values = lines[2 * v + 1];
    // "ベクトル" in Shift_JIS, then the name letter.
    require(starts_with(heading, "\x83\x78\x83\x4e\x83\x67\x83\x8b") &&
                heading.size() > 8 && heading[8] == names[v],
            "echo heading");
    require(tabs(values) == n_samples && values.back() == '\t',
            "echo values line");
  }
  for (size_t f = 6; f < lines.size(); ++f) {
    const std::vector<char> &line = lines[f];
    // "最小" in Shift_JIS opens the label.
    require(starts_with(line, "\x8d\xc5\x8f\xac"), "formula label");
    require(line.size() >= 4 &&
                std::memcmp(line.data() + line.size() - 4, "x^0 ", 4) == 0,
            "formula line ends with the constant term");
  }
}

void check_shape(const char *text, size_t len, bool data_read) {
  const auto lines = split_lines(text, len);
  require(lines.size() == (data_read ? 21U : 0U), "shape line count");
  for (const auto &line : lines) require(tabs(line) == 1, "shape columns");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/) {
  // The solver's warnings are expected for many inputs; keep them quiet.
  require(std::freopen("/dev/null", "w", stdout) != nullptr, "stdout");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<char> input(data, data + size);
  // fmemopen refuses an empty buffer; an empty file reads the same.
  std::FILE *fin = size > 0 ? fmemopen(input.data(), size, "r")
                            : std::fopen("/dev/null", "r");
  char *report = nullptr;
  size_t report_len = 0;
  char *shape = nullptr;
  size_t shape_len = 0;
  std::FILE *fout = open_memstream(&report, &report_len);
  std::FILE *fout1 = open_memstream(&shape, &shape_len);
  require(fin != nullptr && fout != nullptr && fout1 != nullptr, "streams");

  const bool data_read = fit_files(fin, fout, fout1);
  std::fclose(fin);
  std::fclose(fout);
  std::fclose(fout1);

  check_report(report, report_len, data_read);
  check_shape(shape, shape_len, data_read);
  std::free(report);
  std::free(shape);
  return 0;
}
