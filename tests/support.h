// Helpers shared by the tests: the program's Japanese texts in Shift_JIS,
// stdout capture, stream contents, and exact decimal formatting.
#ifndef CUBICFIT_TEST_SUPPORT_H
#define CUBICFIT_TEST_SUPPORT_H

#include <cstdio>
#include <string>
#include <vector>

#include "cubicfit.h"

// The heading line the report writes for the vector named `name`.
std::string echo_heading(char name);

// The label that opens every formula line of the report.
std::string formula_label();

// The solver's singular-matrix warning line.
std::string singular_warning();

// The four numbers of a formula line (without its line end) as the report
// prints them, from t^3 down to t^0, each with its sign joined to it
// ("-  0.50 x^1" gives "-0.50", "y= 0.00 x^3" gives "0.00"); nothing
// when the line is not a formula line.
std::vector<std::string> formula_numbers(const std::string &line);

// Everything written to stdout (file descriptor 1) while it is alive.
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture &) = delete;
  StdoutCapture &operator=(const StdoutCapture &) = delete;
  // Ends the capture (if still running) and returns what was written.
  std::string text();

 private:
  std::FILE *sink_;
  int saved_fd_;
  std::string text_;
};

// The whole contents of f, from its start.
std::string contents(std::FILE *f);

// n / 10^digits as an exact decimal, with its sign.
std::string decimal(long long n, int digits);

// num / den written with exactly six decimals, as "%lf" writes it; the
// quotient must have at most six decimals, so no rounding is involved.
std::string fixed6(long long num, long long den);

// A cubic with coefficients num[j] / den, evaluated exactly.
struct ExactCubic {
  long long num[n_coef];
  long long den;
  double coef(int j) const { return static_cast<double>(num[j]) / den; }
  // The value at s = k / 20, written as "%lf" writes it.
  std::string at(long long k) const;
};

// The shape file for the cubics x and y: points at s = 1/20, ..., 21/20.
std::string shape_file(const ExactCubic &x, const ExactCubic &y);

// Number of occurrences of `needle` in `hay`; throws (failing the test) for
// an empty needle.
int count(const std::string &hay, const std::string &needle);

#endif
