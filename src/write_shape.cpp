#include "cubicfit.h"

namespace {
constexpr double step = 0.05;  // parameter increment between points
constexpr int n_points = 21;   // lines in the shape file
}  // namespace

void write_shape(const double (&cx)[n_coef], const double (&cy)[n_coef],
                 std::FILE *fout1) {
  // s is accumulated, not computed as k * step, and advanced before each
  // evaluation, so the points lie at 0.05, 0.10, ..., 1.05.  Plotting
  // scripts rely on these exact values; keep both choices.
  double s = 0.0;
  for (int k = 0; k < n_points; ++k) {
    double x = cx[0];
    double y = cy[0];
    s += step;
    double w = s;
    for (int j = 1; j < n_coef; ++j) {
      x = cx[j] * w + x;
      y = cy[j] * w + y;
      w *= s;
    }
    std::fprintf(fout1, "%lf\t%lf\n", unsigned_nan(x), unsigned_nan(y));
  }
}
