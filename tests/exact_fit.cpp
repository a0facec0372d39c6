#include "exact_fit.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

using Exact = std::array<mpq_class, n_coef>;

// The least-squares cubic of (t[i], v[i]), exactly; nothing when it is not
// unique.  Gauss-Jordan elimination of the normal equations, which is exact
// here, whatever their condition.
std::optional<Exact> exact_fit(const std::vector<mpq_class> &t,
                               const std::vector<mpq_class> &v) {
  mpq_class m[n_coef][n_coef + 1];
  for (int r = 0; r < n_coef; ++r) {
    for (int c = 0; c <= n_coef; ++c) m[r][c] = 0;
    for (size_t i = 0; i < t.size(); ++i) {
      mpq_class power = 1;
      for (int k = 0; k < r; ++k) power *= t[i];
      mpq_class row = power;
      for (int c = 0; c < n_coef; ++c) {
        m[r][c] += row;
        row *= t[i];
      }
      m[r][n_coef] += power * v[i];
    }
  }
  for (int i = 0; i < n_coef; ++i) {
    int p = i;
    while (p < n_coef && m[p][i] == 0) ++p;
    if (p == n_coef) return std::nullopt;
    for (int c = 0; c <= n_coef; ++c) std::swap(m[i][c], m[p][c]);
    for (int r = 0; r < n_coef; ++r) {
      if (r == i || m[r][i] == 0) continue;
      const mpq_class f = m[r][i] / m[i][i];
      for (int c = i; c <= n_coef; ++c) m[r][c] -= f * m[i][c];
    }
  }
  Exact c;
  for (int i = 0; i < n_coef; ++i) c[i] = m[i][n_coef] / m[i][i];
  return c;
}

// A printed number as an exact rational and its unit of last decimal;
// nothing for nan or inf.
std::optional<std::pair<mpq_class, mpq_class>> printed(const std::string &s) {
  const size_t dot = s.find('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string digits = s.substr(0, dot) + s.substr(dot + 1);
  mpz_class num;
  if (num.set_str(digits, 10) != 0) return std::nullopt;
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, s.size() - dot - 1);
  return std::make_pair(mpq_class(num, scale), mpq_class(1, scale));
}

// |p - exact| in units of p; infinite (1e300) for a number not printed as
// one.
double units_off(const std::string &p, const mpq_class &exact) {
  const auto n = printed(p);
  if (!n) return 1e300;
  mpq_class unit = abs(exact) / mpq_class(mpz_class("100000000000000"));
  if (unit < n->second) unit = n->second;
  return mpq_class(abs(n->first - exact) / unit).get_d();
}

// The first 3 n_samples numbers of a data file, each the exact value of
// the double it reads as: x, then y, then t.
std::vector<std::vector<mpq_class>> samples_of(const std::string &input) {
  std::istringstream in(input);
  std::vector<std::vector<mpq_class>> v(3);
  std::string w;
  for (int i = 0; i < 3 * n_samples && in >> w; ++i)
    v[static_cast<size_t>(i / n_samples)].emplace_back(
        std::strtod(w.c_str(), nullptr));
  return v;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::optional<double> worst_printed(const std::string &input,
                                    const std::string &report,
                                    const std::string &shape) {
  const std::vector<std::vector<mpq_class>> samples = samples_of(input);
  const std::vector<mpq_class> &ts = samples[2];
  const std::vector<std::string> formulas = lines_of(report);
  const std::vector<std::string> points = lines_of(shape);
  EXPECT_EQ(formulas.size(), 8U);
  EXPECT_EQ(points.size(), static_cast<size_t>(n_points));
  if (formulas.size() != 8 || points.size() != n_points) return 1e300;
  // The shape file's parameter values, accumulated as the program does.
  std::vector<mpq_class> s;
  double sum = 0.0;
  for (int k = 0; k < n_points; ++k) s.emplace_back(sum += 0.05);
  double worst = 0;
  for (int coordinate = 0; coordinate < 2; ++coordinate) {
    const std::optional<Exact> c =
        exact_fit(ts, samples[static_cast<size_t>(coordinate)]);
    if (!c) return std::nullopt;
    const std::vector<std::string> shown =
        formula_numbers(formulas[6 + coordinate]);
    EXPECT_EQ(shown.size(), static_cast<size_t>(n_coef));
    for (size_t j = 0; j < shown.size(); ++j)
      worst = std::max(worst, units_off(shown[j], (*c)[n_coef - 1 - j]));
    for (int k = 0; k < n_points; ++k) {
      std::istringstream in(points[static_cast<size_t>(k)]);
      std::string xy[2];
      in >> xy[0] >> xy[1];
      mpq_class value = 0;
      for (int j = n_coef - 1; j >= 0; --j)
        value =
            value * s[static_cast<size_t>(k)] + (*c)[static_cast<size_t>(j)];
      worst = std::max(worst, units_off(xy[coordinate], value));
    }
  }
  return worst;
}
