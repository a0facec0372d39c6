// cubicfit: reads six samples from korvanel.dat, writes the least-squares
// cubics to output_curve.dat and 21 points of the curve to output_shape.dat.
#include <cstdio>

#include "cubicfit.h"
#include "messages.h"

namespace {
constexpr char input_name[] = "korvanel.dat";
constexpr char report_name[] = "output_curve.dat";
constexpr char shape_name[] = "output_shape.dat";

// Writes the one-line failure message for `file` and gives the exit status.
int fail(const char *what, const char *file) {
  std::printf("%s : %s \n", what, file);
  std::fflush(stdout);
  return 1;
}

// Closes an output stream; false when anything written to it was lost.
bool close_output(std::FILE *f) {
  const bool written = std::ferror(f) == 0;
  return std::fclose(f) == 0 && written;
}
}  // namespace

int main() {
  // Opened in this order so that a failure leaves the later files untouched.
  std::FILE *fin = std::fopen(input_name, "r");
  if (fin == nullptr) {
    return fail(not_found, input_name);
  }
  // Both outputs are first opened for appending, which proves each
  // writable without emptying it, and only then truncated, report first.
  // So a shape file that cannot be opened (held open by a spreadsheet, a
  // directory of that name) costs no report of the last good run, and a
  // report that can be appended to but not emptied (append-only, mapped
  // into another program's memory) costs no shape file.
  std::FILE *fout = std::fopen(report_name, "a");
  if (fout == nullptr) {
    return fail(not_created, report_name);
  }
  std::FILE *fout1 = std::fopen(shape_name, "a");
  if (fout1 == nullptr) {
    return fail(not_created, shape_name);
  }
  // Closed and opened again rather than reopened: a failed freopen leaves
  // its stream neither open nor freed.
  std::fclose(fout);
  fout = std::fopen(report_name, "w");
  if (fout == nullptr) {
    return fail(not_created, report_name);
  }
  std::fclose(fout1);
  fout1 = std::fopen(shape_name, "w");
  if (fout1 == nullptr) {
    return fail(not_created, shape_name);
  }

  const bool data_read = fit_files(fin, fout, fout1);
  std::fclose(fin);
  // A full disk must not pass for a complete run.
  const bool report_written = close_output(fout);
  const bool shape_written = close_output(fout1);
  if (!data_read) {
    return fail(not_readable, input_name);
  }
  if (!report_written) {
    return fail(not_created, report_name);
  }
  if (!shape_written) {
    return fail(not_created, shape_name);
  }
  return 0;
}
