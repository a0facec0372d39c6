#include "cubicfit.h"

namespace {
constexpr double step = 0.05;  // parameter increment between points
}  // namespace

void shape_parameters(double (&s)[n_points]) {
  // Accumulated, not computed as k * step, and advanced before each point,
  // so the points lie at 0.05, 0.10, ..., 1.05.  Plotting scripts rely on
  // these exact values; keep both choices.
  double sum = 0.0;
  for (double &p : s) {
    sum += step;
    p = sum;
  }
}

void sample_cubic(const double (&c)[n_coef], const double (&s)[n_points],
                  double (&v)[n_points]) {
  for (int k = 0; k < n_points; ++k) {
    // Running powers, terms in increasing order: part of the file's bytes.
    double value = c[0];
    double w = s[k];
    for (int j = 1; j < n_coef; ++j) {
      value = c[j] * w + value;
      w *= s[k];
    }
    v[k] = value;
  }
}

void write_shape(const double (&cx)[n_coef], const double (&cy)[n_coef],
                 std::FILE *fout1) {
  double s[n_points];
  double x[n_points];
  double y[n_points];
  shape_parameters(s);
  sample_cubic(cx, s, x);
  sample_cubic(cy, s, y);
  for (int k = 0; k < n_points; ++k) {
    std::fprintf(fout1, "%lf\t%lf\n", unsigned_nan(x[k]), unsigned_nan(y[k]));
  }
}
