// What the page shows beyond the program's files, taken from the program
// itself: the samples as its own reader reads them, and the coefficients
// its fit leaves in coef_x and coef_y.  Linked into the page's module only.
#include <emscripten.h>

#include <cstdio>

#include "cubicfit.h"
#include "messages.h"

namespace {
double samples[3 * n_samples];  // x, then y, then t
}  // namespace

extern "C" {

// Reads korvanel.dat as the program does (a byte-order mark skipped, then
// x, y and t with read_vector, an unread value 0) into the buffer that
// cubicfit_samples() gives; returns 1 when all of them were read, 0
// otherwise or when the file cannot be opened.
EMSCRIPTEN_KEEPALIVE int cubicfit_read_samples() {
  std::FILE *fin = std::fopen(input_name, "r");
  if (fin == nullptr) return 0;
  std::FILE *echo = std::fopen("/dev/null", "w");
  if (echo == nullptr) {
    std::fclose(fin);
    return 0;
  }
  double x[n_samples];
  double y[n_samples];
  double t[n_samples];
  const bool read = read_samples(x, y, t, fin, echo);
  std::fclose(echo);
  std::fclose(fin);
  for (int i = 0; i < n_samples; ++i) {
    samples[i] = x[i];
    samples[n_samples + i] = y[i];
    samples[2 * n_samples + i] = t[i];
  }
  return read ? 1 : 0;
}

// The names of the input, the report and the shape file, for the page's
// runner; k is 0, 1 or 2.
EMSCRIPTEN_KEEPALIVE const char *cubicfit_file_name(int k) {
  const char *const names[] = {input_name, report_name, shape_name};
  return k >= 0 && k < 3 ? names[k] : "";
}

// The buffer of cubicfit_read_samples, and the program's coefficient
// vectors, whose elements k multiply t^k.
EMSCRIPTEN_KEEPALIVE double *cubicfit_samples() { return samples; }
EMSCRIPTEN_KEEPALIVE double *cubicfit_coef_x() { return coef_x; }
EMSCRIPTEN_KEEPALIVE double *cubicfit_coef_y() { return coef_y; }
}
