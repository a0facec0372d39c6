// write_shape: 21 points at s = 0.05, 0.10, ..., 1.05, checked against the
// cubics evaluated exactly in rational arithmetic.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "cubicfit.h"
#include "support.h"

namespace {

struct ShapeCase {
  const char *name;
  ExactCubic x;
  ExactCubic y;
};

const ShapeCase shape_cases[] = {
    {"x(t) = t, y(t) = t^2", {{0, 1, 0, 0}, 1}, {{0, 0, 1, 0}, 1}},
    {"x(t) = 1 - 2t + 3t^2 - 4t^3, y(t) = 150 + t/2 - 49t^2/4 + 2t^3",
     {{1, -2, 3, -4}, 1},
     {{600, 2, -49, 8}, 4}},
};

TEST(WriteShape, WritesTwentyOnePointsFromOneStepPastZero) {
  for (const ShapeCase &k : shape_cases) {
    SCOPED_TRACE(k.name);
    double cx[n_coef];
    double cy[n_coef];
    for (int j = 0; j < n_coef; ++j) {
      cx[j] = k.x.coef(j);
      cy[j] = k.y.coef(j);
    }
    std::FILE *fout1 = std::tmpfile();
    ASSERT_NE(fout1, nullptr);
    write_shape(cx, cy, fout1);
    EXPECT_EQ(contents(fout1), shape_file(k.x, k.y));
    std::fclose(fout1);
  }
}

// 10^12 t and 10^12 t^3 show the last bits of each point's parameter and
// power.  Worked step by step in double arithmetic: s_k is the rounded sum
// of s_(k-1) and the double nearest 0.05 (s_8 is 0.39999999999999997...),
// s^3 is (s s) s rounded after each product, and each value is its rounded
// product with 10^12, printed exactly.
TEST(WriteShape, AccumulatesTheStepAndMultipliesThePowers) {
  const double cx[n_coef] = {0, 1e12, 0, 0};
  const double cy[n_coef] = {0, 0, 0, 1e12};
  const std::string want =
      "50000000000.000000\t125000000.000000\n"
      "100000000000.000000\t1000000000.000000\n"
      "150000000000.000031\t3375000000.000001\n"
      "200000000000.000000\t8000000000.000002\n"
      "250000000000.000000\t15625000000.000000\n"
      "300000000000.000000\t27000000000.000000\n"
      "350000000000.000000\t42874999999.999992\n"
      "399999999999.999939\t63999999999.999985\n"
      "449999999999.999939\t91124999999.999969\n"
      "499999999999.999939\t124999999999.999954\n"
      "549999999999.999878\t166374999999.999939\n"
      "600000000000.000000\t216000000000.000000\n"
      "650000000000.000000\t274625000000.000061\n"
      "700000000000.000122\t343000000000.000061\n"
      "750000000000.000122\t421875000000.000244\n"
      "800000000000.000122\t512000000000.000244\n"
      "850000000000.000244\t614125000000.000488\n"
      "900000000000.000244\t729000000000.000488\n"
      "950000000000.000244\t857375000000.000732\n"
      "1000000000000.000244\t1000000000000.000610\n"
      "1050000000000.000244\t1157625000000.000732\n";
  std::FILE *fout1 = std::tmpfile();
  ASSERT_NE(fout1, nullptr);
  write_shape(cx, cy, fout1);
  EXPECT_EQ(contents(fout1), want);
  std::fclose(fout1);
}

struct ConstantCase {
  const char *name;
  double cx[n_coef];
  double cy[n_coef];
  const char *line;  // every one of the 21 lines
};

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

const ConstantCase constant_cases[] = {
    {"non-finite coefficients give non-finite lines",
     {nan, 0, 0, 0},
     {0, inf, 0, -1},
     "nan\tinf\n"},
    // -nan * w + y keeps the sign bit of the NaN on x86-64; whatever a
    // processor does with it, the line has no sign.
    {"a not-a-number is written without its sign",
     {-nan, 0, 0, 0},
     {0, 0, 0, -nan},
     "nan\tnan\n"},
    // 1/128 and 3/128 end in a 5 at the seventh decimal: exact ties.
    {"exact ties at the sixth decimal round to even",
     {0x1p-7, 0, 0, 0},
     {-0x3p-7, 0, 0, 0},
     "0.007812\t-0.023438\n"},
};

TEST(WriteShape, WritesTheSameLineForConstantValues) {
  for (const ConstantCase &k : constant_cases) {
    SCOPED_TRACE(k.name);
    std::string want;
    for (int line = 0; line < 21; ++line) want += k.line;
    std::FILE *fout1 = std::tmpfile();
    ASSERT_NE(fout1, nullptr);
    write_shape(k.cx, k.cy, fout1);
    EXPECT_EQ(contents(fout1), want);
    std::fclose(fout1);
  }
}

}  // namespace
