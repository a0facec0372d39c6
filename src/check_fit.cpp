#include <cmath>
#include <cstdint>
#include <cstring>

#include "cubicfit.h"
#include "messages.h"

namespace {
// The printed decimals: "%5.2f" in the report, "%lf" in the shape file.
constexpr double coef_unit = 0.01;
constexpr double shape_unit = 1e-6;
// A double carries about 16 significant digits; a printed number whose
// magnitude leaves fewer than 14 of them to its last decimal is judged to
// 14 digits.
constexpr double relative_unit = 1e-14;
// A bound on the rounding of sample_cubic's six operations, in units of
// the sum of the magnitudes of the cubic's terms (2^-50, eight times the
// unit roundoff 2^-53).
constexpr double eval_rounding = 0x1p-50;
// The part of a unit that a left-out rounding may take: the judgement's
// margin is half a unit, and the stable fit itself takes far less than
// the rest.
constexpr double small_part = 0.125;

// a + b = s + e exactly, s the rounded sum (Knuth's TwoSum).
void two_sum(double a, double b, double &s, double &e) {
  s = a + b;
  const double bv = s - a;
  e = (a - (s - bv)) + (b - bv);
}

// a = hi + lo, hi being a's significand rounded to its upper 26 bits and
// lo the rest, at most 26 bits and a sign, as Dekker's product needs.
// Done on the encoding (half of the 27 low bits added, then cleared), so
// that no step overflows, as Veltkamp's product by 2^27 + 1 does above
// 2^997; only within 2^-27 of the largest double does hi round to infinity.
void split(double a, double &hi, double &lo) {
  constexpr std::uint64_t low_bits = (std::uint64_t{1} << 27) - 1;
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  bits = (bits + (low_bits >> 1) + 1) & ~low_bits;
  std::memcpy(&hi, &bits, sizeof bits);
  lo = a - hi;
}

// a b = p + e exactly, p the rounded product (Dekker's TwoProduct, which
// needs no fused multiply-add).
void two_prod(double a, double b, double &p, double &e) {
  p = a * b;
  double ah;
  double al;
  double bh;
  double bl;
  split(a, ah, al);
  split(b, bh, bl);
  e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// The cubic c at t as hi + lo, with an error of a few units in the last
// place of the sum's magnitudes squared (compensated Horner): accurate
// even where the terms cancel.
void accurate_value(const double (&c)[n_coef], double t, double &hi,
                    double &lo) {
  hi = c[n_coef - 1];
  lo = 0.0;
  for (int j = n_coef - 2; j >= 0; --j) {
    double p;
    double pe;
    double se;
    two_prod(hi, t, p, pe);
    two_sum(p, c[j], hi, se);
    lo = lo * t + (pe + se);
  }
}

// v - c(t), accurately: what the fit c leaves of the sample.
double residual(double v, const double (&c)[n_coef], double t) {
  double hi;
  double lo;
  accurate_value(c, t, hi, lo);
  double r;
  double re;
  two_sum(v, -hi, r, re);
  return r + (re - lo);
}

// Least-squares cubic d0 + d1 u + d2 u^2 + d3 u^3 through (u[i], r[i]) by
// Householder QR of the 6-by-4 matrix of powers of u.  With u in [-1, 1]
// the matrix is well conditioned whenever four of the u are well apart, and
// QR, unlike the normal equations, does not square that condition.
void qr_fit(const double (&u)[n_samples], const double (&r)[n_samples],
            double (&d)[n_coef]) {
  // The powers of u, and r as one more column, reflected alike.
  double a[n_samples][n_coef + 1];
  for (int i = 0; i < n_samples; ++i) {
    double w = 1.0;
    for (int k = 0; k < n_coef; ++k) {
      a[i][k] = w;
      w *= u[i];
    }
    a[i][n_coef] = r[i];
  }
  for (int k = 0; k < n_coef; ++k) {
    double norm2 = 0.0;
    for (int i = k; i < n_samples; ++i) {
      norm2 += a[i][k] * a[i][k];
    }
    // The reflection maps column k onto alpha e_k; alpha takes the sign
    // opposite to a[k][k] so that a[k][k] - alpha does not cancel.
    const double alpha = a[k][k] > 0.0 ? -std::sqrt(norm2) : std::sqrt(norm2);
    const double head = a[k][k] - alpha;
    // |w|^2 of the reflection's vector w = (head, a[k+1][k], ...).
    const double w2 = norm2 - a[k][k] * a[k][k] + head * head;
    for (int j = k + 1; j <= n_coef; ++j) {
      double dot = head * a[k][j];
      for (int i = k + 1; i < n_samples; ++i) {
        dot += a[i][k] * a[i][j];
      }
      const double f = 2.0 * dot / w2;
      a[k][j] -= f * head;
      for (int i = k + 1; i < n_samples; ++i) {
        a[i][j] -= f * a[i][k];
      }
    }
    a[k][k] = alpha;
  }
  for (int k = n_coef - 1; k >= 0; --k) {
    double s = a[k][n_coef];
    for (int j = k + 1; j < n_coef; ++j) {
      s -= a[k][j] * d[j];
    }
    d[k] = s / a[k][k];
  }
}

// d0 + d1 u + d2 u^2 + d3 u^3 at u = (s - m) / h.
double centred_value(const double (&d)[n_coef], double m, double h, double s) {
  const double u = (s - m) / h;
  double value = d[n_coef - 1];
  for (int j = n_coef - 2; j >= 0; --j) {
    value = value * u + d[j];
  }
  return value;
}

// The same cubic in powers of t: divide d_k by h^k, then shift the origin
// from m to 0 by repeated synthetic division.
void expand_centred(const double (&d)[n_coef], double m, double h,
                    double (&c)[n_coef]) {
  double scale = 1.0;
  for (int k = 0; k < n_coef; ++k) {
    c[k] = d[k] / scale;
    scale *= h;
  }
  for (int i = 0; i < n_coef - 1; ++i) {
    for (int j = n_coef - 2; j >= i; --j) {
      c[j] -= m * c[j + 1];
    }
  }
}

// The unit of a printed number whose true value is `value`: `decimal`, its
// last printed decimal, or relative_unit of |value|, whichever is larger.
// True from within_unit when the number is `error` away from `value` by at
// most that unit; a NaN is never within, nor is any number whose true value
// is infinite: it lies beyond every double, so no printed number is near.
double unit_of(double value, double decimal) {
  const double relative = relative_unit * std::fabs(value);
  return relative > decimal ? relative : decimal;
}

bool within_unit(double error, double value, double decimal) {
  return std::fabs(error) <= unit_of(value, decimal) && std::isfinite(value);
}

// The sum of the magnitudes of the cubic c's terms at s >= 0; in floating
// point too it never falls as s grows.
double terms_of(const double (&c)[n_coef], double s) {
  double terms = std::fabs(c[n_coef - 1]);
  for (int j = n_coef - 2; j >= 0; --j) {
    terms = terms * s + std::fabs(c[j]);
  }
  return terms;
}

// True when the cubic c, as the report and the shape file print it, is
// within a unit of the least-squares fit of (t, v) in every printed number.
// The least-squares fit is c plus the fit of what c leaves of the samples,
// so only that correction, small where c is good, is computed by QR: its
// rounding stays small beside the printed numbers whatever their scale.
bool fit_holds(const double (&t)[n_samples], const double (&v)[n_samples],
               double m, double h, const double (&c)[n_coef]) {
  double u[n_samples];
  double r[n_samples];
  for (int i = 0; i < n_samples; ++i) {
    u[i] = (t[i] - m) / h;
    r[i] = residual(v[i], c, t[i]);
  }
  double d[n_coef];
  qr_fit(u, r, d);
  double correction[n_coef];
  expand_centred(d, m, h, correction);
  bool holds = true;
  for (int k = 0; k < n_coef; ++k) {
    holds =
        holds && within_unit(correction[k], c[k] + correction[k], coef_unit);
  }
  if (!holds) {
    return false;
  }
  double s[n_points];
  double shown[n_points];
  shape_parameters(s);
  sample_cubic(c, s, shown);
  // The shape file's own evaluation rounds too: by less than eval_rounding
  // times the sum of its terms' magnitudes, which grows with s.  Where that
  // is a small part of the unit it is left out: at every point when it is
  // so at the last, against the least unit; else point by point.
  const bool rounding_small =
      eval_rounding * terms_of(c, s[n_points - 1]) <= small_part * shape_unit;
  for (int k = 0; k < n_points && holds; ++k) {
    const double fix = centred_value(d, m, h, s[k]);
    double error = -fix;
    double value = shown[k] + fix;
    if (!rounding_small && !(eval_rounding * terms_of(c, s[k]) <=
                             small_part * unit_of(value, shape_unit))) {
      double hi;
      double lo;
      accurate_value(c, s[k], hi, lo);
      error = ((shown[k] - hi) - lo) - fix;
      value = hi + fix;
    }
    holds = within_unit(error, value, shape_unit);
  }
  return holds;
}

// The number of different values among t; -0 and 0 are one, and each NaN,
// equal to nothing, counts on its own.
int distinct_values(const double (&t)[n_samples]) {
  int distinct = 0;
  for (int i = 0; i < n_samples; ++i) {
    bool seen = false;
    for (int j = 0; j < i; ++j) {
      seen = seen || t[j] == t[i];
    }
    distinct += seen ? 0 : 1;
  }
  return distinct;
}
}  // namespace

fit_doubt doubt_fit(const double (&x)[n_samples], const double (&y)[n_samples],
                    const double (&t)[n_samples], const double (&cx)[n_coef],
                    const double (&cy)[n_coef]) {
  if (distinct_values(t) < n_coef) {
    return fit_doubt::not_unique;
  }
  double lo = t[0];
  double hi = t[0];
  for (const double ti : t) {
    lo = ti < lo ? ti : lo;
    hi = ti > hi ? ti : hi;
  }
  // Halved before they are combined, so that neither overflows; halving is
  // exact for any t above the subnormals.
  const double m = lo / 2 + hi / 2;
  const double h = hi / 2 - lo / 2;
  const bool holds = fit_holds(t, x, m, h, cx) && fit_holds(t, y, m, h, cy);
  return holds ? fit_doubt::none : fit_doubt::imprecise;
}

void warn_doubt(fit_doubt doubt) {
  if (doubt == fit_doubt::none) {
    return;
  }
  std::fputs(doubt == fit_doubt::not_unique ? not_unique : imprecise, stdout);
  std::fputs("\n", stdout);
}
