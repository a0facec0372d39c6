// read_vector: what it takes from the input, what it echoes, where it leaves
// the stream, and how it reports a conversion that fails.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "cubicfit.h"
#include "support.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct ReadCase {
  const char *name;
  const char *input;
  double vec[n_samples];  // NaN where NaN is expected
  bool all_read;
  const char *echo;  // the values line
  const char *rest;  // what is left unread
};

const ReadCase read_cases[] = {
    {"one line",
     "1 2 3 4 5 6",
     {1, 2, 3, 4, 5, 6},
     true,
     " 1.00\t 2.00\t 3.00\t 4.00\t 5.00\t 6.00\t\n",
     ""},
    {"any mix of white space",
     "\t1\n2\r\n  3 4\t\t5\n\n6\n",
     {1, 2, 3, 4, 5, 6},
     true,
     " 1.00\t 2.00\t 3.00\t 4.00\t 5.00\t 6.00\t\n",
     "\n"},
    {"signs, rounding and wide values",
     "-1 0.2 100 -123.456 99.999 +7.125",
     {-1, 0.2, 100, -123.456, 99.999, 7.125},
     true,
     "-1.00\t 0.20\t100.00\t-123.46\t100.00\t 7.12\t\n",
     ""},
    // Where a field widens: the doubles nearest 99.995 and -9.9951 lie past
    // the boundary of the second decimal (99.99500000000000454...,
    // -9.99510000000000076...) and round to six characters; those nearest
    // 99.994999 and -9.995 lie short of it (99.99499900000000707...,
    // -9.99499999999999921...) and keep five.
    {"values on either side of a wider field",
     "99.995 99.994999 -9.9951 -9.995 -10 100",
     {99.995, 99.994999, -9.9951, -9.995, -10, 100},
     true,
     "100.00\t99.99\t-10.00\t-9.99\t-10.00\t100.00\t\n",
     ""},
    // Binary fractions that end in 5 at the third decimal: a runtime that
    // rounds ties away from zero writes 0.13 and -7.63.
    {"exact ties round to even",
     "0.125 -7.625 0.375 1.125 -0.625 2.875",
     {0.125, -7.625, 0.375, 1.125, -0.625, 2.875},
     true,
     " 0.12\t-7.62\t 0.38\t 1.12\t-0.62\t 2.88\t\n",
     ""},
    {"exponent, hexadecimal, infinity and not-a-number",
     "1e-1 0x1p-2 inf -INF nan 2.5E2",
     {0.1, 0.25, inf, -inf, nan, 250},
     true,
     " 0.10\t 0.25\t  inf\t -inf\t  nan\t250.00\t\n",
     ""},
    // 1.8e308 lies just past the largest double, 1.797...e308.
    {"numbers too large for a double are infinities",
     "1e999 -1e999 1.8e308 -1.8e308 2 0",
     {inf, -inf, inf, -inf, 2, 0},
     true,
     "  inf\t -inf\t  inf\t -inf\t 2.00\t 0.00\t\n",
     ""},
    {"stops after the sixth number",
     "1 2 3 4 5 6 7 junk",
     {1, 2, 3, 4, 5, 6},
     true,
     " 1.00\t 2.00\t 3.00\t 4.00\t 5.00\t 6.00\t\n",
     " 7 junk"},
    {"input ends early: the rest are zero",
     "1.5 2.5 3.5",
     {1.5, 2.5, 3.5, 0, 0, 0},
     false,
     " 1.50\t 2.50\t 3.50\t 0.00\t 0.00\t 0.00\t\n",
     ""},
    {"empty input",
     "",
     {0, 0, 0, 0, 0, 0},
     false,
     " 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t\n",
     ""},
    {"comma-separated: every conversion stops at the first comma",
     "1,2,3,4,5,6",
     {1, 0, 0, 0, 0, 0},
     false,
     " 1.00\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t\n",
     ",2,3,4,5,6"},
    // A lone sign is consumed and fails; the conversions after it succeed,
    // and the one failure still counts.
    {"a lone minus sign among good numbers",
     "1 - 3 4 5 6",
     {1, 0, 3, 4, 5, 6},
     false,
     " 1.00\t 0.00\t 3.00\t 4.00\t 5.00\t 6.00\t\n",
     ""},
    {"a word in the middle",
     "1 2 x 4 5 6",
     {1, 2, 0, 0, 0, 0},
     false,
     " 1.00\t 2.00\t 0.00\t 0.00\t 0.00\t 0.00\t\n",
     "x 4 5 6"},
};

// The stream the reader gets: a real file holding `text`, at its start.
std::FILE *input_file(const std::string &text) {
  std::FILE *f = std::tmpfile();
  if (f != nullptr) {
    std::fputs(text.c_str(), f);
    std::rewind(f);
  }
  return f;
}

std::string rest_of(std::FILE *f) {
  std::string s;
  for (int ch = std::fgetc(f); ch != EOF; ch = std::fgetc(f))
    s += static_cast<char>(ch);
  return s;
}

TEST(ReadVector, ReadsAndEchoesSixNumbers) {
  for (const ReadCase &k : read_cases) {
    SCOPED_TRACE(k.name);
    std::FILE *fin = input_file(k.input);
    std::FILE *fout = std::tmpfile();
    ASSERT_NE(fin, nullptr);
    ASSERT_NE(fout, nullptr);
    double vec[n_samples];
    for (double &v : vec) v = -999;  // stale values must not survive
    EXPECT_EQ(read_vector(vec, 'x', fin, fout), k.all_read);
    for (int i = 0; i < n_samples; ++i) {
      if (std::isnan(k.vec[i]))
        EXPECT_TRUE(std::isnan(vec[i])) << i;
      else
        EXPECT_EQ(k.vec[i], vec[i]) << i;
    }
    EXPECT_EQ(rest_of(fin), k.rest);
    EXPECT_EQ(contents(fout), echo_heading('x') + k.echo);
    std::fclose(fin);
    std::fclose(fout);
  }
}

// One input stream holding the test's text, a report stream, and the three
// vectors read from them; both streams are closed at the end.
class ThreeVectors : public ::testing::Test {
 protected:
  ~ThreeVectors() override {
    if (fin != nullptr) std::fclose(fin);
    if (fout != nullptr) std::fclose(fout);
  }
  void open(const std::string &text) {
    fin = input_file(text);
    ASSERT_NE(fin, nullptr);
    ASSERT_NE(fout, nullptr);
  }

  std::FILE *fin = nullptr;
  std::FILE *fout = std::tmpfile();
  double x[n_samples];
  double y[n_samples];
  double t[n_samples];
};

TEST_F(ThreeVectors, SuccessiveCallsShareTheStream) {
  ASSERT_NO_FATAL_FAILURE(open("1 2 3 4 5 6\n7 8 9 10 11 12\n0.5 1"));
  EXPECT_TRUE(read_vector(x, 'x', fin, fout));
  EXPECT_TRUE(read_vector(y, 'y', fin, fout));
  EXPECT_FALSE(read_vector(t, 't', fin, fout));
  EXPECT_EQ(x[5], 6);
  EXPECT_EQ(y[0], 7);
  EXPECT_EQ(t[1], 1);
  EXPECT_EQ(t[2], 0);
  EXPECT_EQ(
      contents(fout),
      echo_heading('x') + " 1.00\t 2.00\t 3.00\t 4.00\t 5.00\t 6.00\t\n" +
          echo_heading('y') + " 7.00\t 8.00\t 9.00\t10.00\t11.00\t12.00\t\n" +
          echo_heading('t') + " 0.50\t 1.00\t 0.00\t 0.00\t 0.00\t 0.00\t\n");
}

// read_samples: a mark skipped, a failure in y, and t read all the same:
// "NA" is taken as the start of "nan" and consumed, so the numbers after
// it read.
TEST_F(ThreeVectors, ReadSamplesSkipsAMarkAndReadsAllThreeAfterAFailure) {
  ASSERT_NO_FATAL_FAILURE(
      open("\xEF\xBB\xBF"
           "1 2 3 4 5 6\n7 NA 9 10 11 12\n0 0.25 0.5 0.75 1 1.5\n"));
  EXPECT_FALSE(read_samples(x, y, t, fin, fout));
  const double want_y[n_samples] = {7, 0, 9, 10, 11, 12};
  const double want_t[n_samples] = {0, 0.25, 0.5, 0.75, 1, 1.5};
  for (int i = 0; i < n_samples; ++i) {
    EXPECT_EQ(x[i], i + 1) << i;
    EXPECT_EQ(y[i], want_y[i]) << i;
    EXPECT_EQ(t[i], want_t[i]) << i;
  }
  EXPECT_EQ(
      contents(fout),
      echo_heading('x') + " 1.00\t 2.00\t 3.00\t 4.00\t 5.00\t 6.00\t\n" +
          echo_heading('y') + " 7.00\t 0.00\t 9.00\t10.00\t11.00\t12.00\t\n" +
          echo_heading('t') + " 0.00\t 0.25\t 0.50\t 0.75\t 1.00\t 1.50\t\n");
}

struct MarkCase {
  const char *name;
  std::string input;
  bool all_read;
  const char *echo;  // the values line
};

const char *const ones_to_six = " 1.00\t 2.00\t 3.00\t 4.00\t 5.00\t 6.00\t\n";
const char *const zeros = " 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t\n";

// Only a whole UTF-8 byte-order mark at the very start is skipped; any
// other bytes that cannot begin a number stop every conversion, as
// before.  (Strings with an explicit length: UTF-16 holds NUL bytes.)
const MarkCase mark_cases[] = {
    {"a mark before the numbers",
     "\xEF\xBB\xBF"
     "1 2 3 4 5 6",
     true, ones_to_six},
    {"a mark before a line end", "\xEF\xBB\xBF\r\n1 2 3 4 5 6", true,
     ones_to_six},
    {"no mark", "1 2 3 4 5 6", true, ones_to_six},
    {"a mark and nothing else", "\xEF\xBB\xBF", false, zeros},
    {"empty input", "", false, zeros},
    {"two marks: only the first is skipped",
     "\xEF\xBB\xBF\xEF\xBB\xBF"
     "1 2 3 4 5 6",
     false, zeros},
    {"a mark after a blank",
     " \xEF\xBB\xBF"
     "1 2 3 4 5 6",
     false, zeros},
    {"a mark cut short after two bytes",
     "\xEF\xBB"
     "1 2 3 4 5 6",
     false, zeros},
    {"a mark cut short after one byte",
     "\xEF"
     "1 2 3 4 5 6",
     false, zeros},
    {"a lone first byte of a mark", "\xEF", false, zeros},
    {"UTF-16 with its mark",
     std::string("\xFF\xFE"
                 "1\0 \0"
                 "2\0",
                 8),
     false, zeros},
};

TEST(SkipBom, SkipsOneWholeMarkAtTheStartAndNothingElse) {
  for (const MarkCase &k : mark_cases) {
    SCOPED_TRACE(k.name);
    std::FILE *fin = std::tmpfile();
    std::FILE *fout = std::tmpfile();
    ASSERT_NE(fin, nullptr);
    ASSERT_NE(fout, nullptr);
    std::fwrite(k.input.data(), 1, k.input.size(), fin);
    std::rewind(fin);
    double vec[n_samples];
    skip_bom(fin);
    EXPECT_EQ(read_vector(vec, 'x', fin, fout), k.all_read);
    EXPECT_EQ(contents(fout), echo_heading('x') + k.echo);
    std::fclose(fin);
    std::fclose(fout);
  }
}

}  // namespace
