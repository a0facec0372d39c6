#include "cubicfit.h"

bool fit_files(std::FILE *fin, std::FILE *fout, std::FILE *fout1) {
  double x[n_samples];
  double y[n_samples];
  double t[n_samples];
  skip_bom(fin);
  // All three vectors are read and echoed even after a failure, so the
  // report shows everything that could be read.
  const bool x_read = read_vector(x, 'x', fin, fout);
  const bool y_read = read_vector(y, 'y', fin, fout);
  const bool t_read = read_vector(t, 't', fin, fout);
  if (!(x_read && y_read && t_read)) {
    return false;
  }
  fit_xy(x, y, t, fout);
  write_shape(coef_x, coef_y, fout1);
  return true;
}
