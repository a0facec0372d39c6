#include <cmath>

#include "cubicfit.h"
#include "messages.h"

double coef_x[n_coef];
double coef_y[n_coef];

void lsq_fit(const double (&t)[n_samples], const double (&v)[n_samples],
             double (&c)[n_coef], std::FILE *fout) {
  // The powers come from pow(), not running products, and the sums run in
  // sample order: the roundings they make are part of the report's bytes.
  // pow(t, 0) is 1 for every t, zero included.
  for (int r = 0; r < n_coef; ++r) {
    c[r] = 0.0;
    for (int i = 0; i < n_samples; ++i) {
      c[r] += std::pow(t[i], static_cast<double>(r)) * v[i];
    }
  }

  // The normal matrix is symmetric: sum the lower triangle, mirror it.
  double p[n_coef][n_coef];
  for (int r = 0; r < n_coef; ++r) {
    for (int s = 0; s <= r; ++s) {
      double sum = 0.0;
      for (int i = 0; i < n_samples; ++i) {
        sum += std::pow(t[i], static_cast<double>(r + s));
      }
      p[r][s] = sum;
      p[s][r] = sum;
    }
  }

  gauss(p, c, n_coef);
  write_formula(c, fout);
}

void write_formula(const double (&c)[n_coef], std::FILE *fout) {
  constexpr int degree = n_coef - 1;
  std::fputs(formula_label, fout);
  std::fprintf(fout, "%5.2f x^%d ", unsigned_nan(c[degree]), degree);
  for (int k = degree - 1; k >= 0; --k) {
    if (c[k] > 0.0) {
      std::fprintf(fout, "+ %5.2f x^%d ", c[k], k);
    } else {
      std::fprintf(fout, "- %5.2f x^%d ", std::fabs(c[k]), k);
    }
  }
  std::fputs("\n", fout);
}

void fit_xy(const double (&x)[n_samples], const double (&y)[n_samples],
            const double (&t)[n_samples], std::FILE *fout) {
  lsq_fit(t, x, coef_x, fout);
  lsq_fit(t, y, coef_y, fout);
}
