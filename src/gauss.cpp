#include <cmath>
#include <utility>

#include "cubicfit.h"
#include "messages.h"

namespace {
// Pivots smaller than this in magnitude are reported as a singular matrix.
constexpr double pivot_threshold = 0x1p-50;
}  // namespace

void gauss(double (&a)[n_coef][n_coef], double (&b)[n_coef], int n) {
  for (int i = 0; i < n - 1; ++i) {
    // Strict comparison: among equal magnitudes the uppermost row wins.
    int p = i;
    double big = std::fabs(a[i][i]);
    for (int j = i + 1; j < n; ++j) {
      if (std::fabs(a[j][i]) > big) {
        big = std::fabs(a[j][i]);
        p = j;
      }
    }
    // Only a warning: the elimination goes on with the small pivot.  A NaN
    // pivot compares false and passes silently.
    if (pivot_threshold > big) {
      std::fputs(not_regular, stdout);
      std::fputs("\n", stdout);
    }
    // Columns left of i are not exchanged: below the diagonal they are
    // never read again.
    if (p != i) {
      for (int j = i; j < n; ++j) {
        std::swap(a[i][j], a[p][j]);
      }
      std::swap(b[i], b[p]);
    }
    for (int j = i + 1; j < n; ++j) {
      const double m = -a[j][i] / a[i][i];
      for (int k = i + 1; k < n; ++k) {
        a[j][k] = m * a[i][k] + a[j][k];
      }
      b[j] = m * b[i] + b[j];
    }
  }

  b[n - 1] = b[n - 1] / a[n - 1][n - 1];
  for (int i = n - 2; i >= 0; --i) {
    double s = b[i];
    for (int j = i + 1; j < n; ++j) {
      s -= a[i][j] * b[j];
    }
    b[i] = s / a[i][i];
  }
}
