/*
 * Takes one data set through reading, fitting, sampling and judging.
 */
#include "cubicfit.h"

bool fit_files(std::FILE *fin, std::FILE *fout, std::FILE *fout1) {
  double x[n_samples];
  double y[n_samples];
  double t[n_samples];
  if (!read_samples(x, y, t, fin, fout)) {
    return false;
  }
  // Must come first: it fills the coef_x and coef_y used below.
  fit_xy(x, y, t, fout);
  write_shape(coef_x, coef_y, fout1);
  warn_doubt(doubt_fit(x, y, t, coef_x, coef_y));
  return true;
}
