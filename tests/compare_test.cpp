// Another build of the same sources against the build machine's own, on a
// seeded corpus of generated data sets, class by class.  Both must give the
// same exit status, console lines and files, line for line once Windows
// line ends are turned into '\n'.  How far they may differ depends on what
// the other build is, which CUBICFIT_OTHER_BUILD names:
//   arm64    glibc on another architecture: its pow returns the same bits,
//            so everything agrees byte for byte, but for the sign of a
//            not-a-number, which is the processor's (an invalid operation
//            makes a negative one on x86-64, a positive one on ARM)
//   no-fma   this program on a processor without FMA: glibc picks another
//            variant of pow, so ill-conditioned data is only counted
//   windows  mingw-w64's C library: its pow is not correctly rounded, so a
//            printed number may be a few units off in its last decimal;
//            it writes a not-a-number without its sign and reads some
//            spellings differently; ill-conditioned data is only counted
//   web      emscripten's C library: glibc's pow for processors without FMA;
//            a not-a-number's sign follows the compiler's order of
//            operations; it reads some spellings differently
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "program.h"
#include "support.h"

namespace {

constexpr std::uint64_t seed = 20261222;

constexpr int n_spread = 300;     // t spread over [0, 1]
constexpr int n_degenerate = 50;  // all t equal
constexpr int n_bad = 50;         // data that cannot be read
constexpr int n_moderate = 300;   // t spread over [-3, 8]
constexpr int n_ill = 500;        // t near 100, or crowded together

enum class Other { arm64, no_fma, windows, web };

// The other build, from CUBICFIT_OTHER_BUILD; fails the test when unset.
Other other_build() {
  const char *named = std::getenv("CUBICFIT_OTHER_BUILD");
  const std::string other = named != nullptr ? named : "";
  if (other == "arm64") return Other::arm64;
  if (other == "no-fma") return Other::no_fma;
  if (other == "windows") return Other::windows;
  if (other == "web") return Other::web;
  throw std::runtime_error(
      "CUBICFIT_OTHER_BUILD is not arm64, no-fma, "
      "windows or web: '" +
      other + "'");
}

class Corpus {
 public:
  // A whole number in [0, n).
  long long below(long long n) { return static_cast<long long>(rng_() % n); }

  // Six values in [-100, 100] with three decimals.
  std::string values() {
    std::string s;
    for (int i = 0; i < n_samples; ++i)
      s += decimal(below(200001) - 100000, 3) + " ";
    return s + "\n";
  }

  // One parameter value in each sixth of [lo, lo + width), in random
  // order; the bounds in units of the last of `digits` decimals.
  std::string parameters(long long lo, long long width, int digits) {
    const long long cell = width / n_samples;
    long long t[n_samples];
    for (int i = 0; i < n_samples; ++i) t[i] = lo + i * cell + below(cell);
    for (int i = n_samples - 1; i > 0; --i) std::swap(t[i], t[below(i + 1)]);
    std::string s;
    for (long long u : t) s += decimal(u, digits) + " ";
    return s + "\n";
  }

  // t spread over [0, 1): the well-conditioned case.
  std::string spread_parameters() { return parameters(0, 10000, 4); }

  // All six equal to one of -2, -1.875, ..., 2: the powers and their sums
  // are exact, so the second pivot is exactly zero on any platform.  (With
  // other values it is a rounding error, and what follows differs
  // entirely.)
  std::string equal_parameters() {
    const std::string u = decimal((below(33) - 16) * 125, 3);
    std::string s;
    for (int i = 0; i < n_samples; ++i) s += u + " ";
    return s + "\n";
  }

  // Good data spoilt in one of four ways.
  std::string bad_data() {
    const std::string good = values() + values() + spread_parameters();
    std::vector<std::string> words;
    std::istringstream in(good);
    for (std::string w; in >> w;) words.push_back(w);
    const long long at = below(static_cast<long long>(words.size()));
    std::string s;
    switch (below(4)) {
      case 0:  // ends early
        words.resize(static_cast<size_t>(at));
        break;
      case 1:  // a missing value
        words[static_cast<size_t>(at)] = "NA";
        break;
      case 2:  // a lone sign
        words[static_cast<size_t>(at)] = "-";
        break;
      default:  // commas from there on
        for (size_t i = static_cast<size_t>(at); i < words.size(); ++i)
          words[i] += ",";
    }
    for (const std::string &w : words) s += w + " ";
    return s;
  }

 private:
  std::mt19937_64 rng_{seed};
};

// text with each "\r\n" turned into '\n'; nothing when a '\n' stands alone.
std::optional<std::string> crlf_to_lf(const std::string &text) {
  std::string s;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') return std::nullopt;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    s += text[i];
  }
  return s;
}

// The words of a line, a "+" or "-" joined to the number after it, so that
// a coefficient near zero may change its sign term along with its value.
std::vector<std::string> words_of(const std::string &line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) {
    if (!words.empty() && (words.back() == "+" || words.back() == "-")) {
      const bool minus = words.back() == "-";
      words.pop_back();
      if (w[0] == '-') w = w.substr(1);
      w = minus ? "-" + w : w;
    }
    words.push_back(w);
  }
  return words;
}

struct Fixed {
  long long units;  // the value in units of its last decimal
  int decimals;
};

// A word of the form [-]digits.digits with at most 18 digits.
std::optional<Fixed> fixed_of(const std::string &word) {
  size_t i = word[0] == '-' ? 1 : 0;
  long long units = 0;
  int digits = 0;
  int decimals = -1;
  for (; i < word.size(); ++i) {
    if (word[i] == '.' && decimals < 0) {
      decimals = 0;
    } else if (word[i] >= '0' && word[i] <= '9' && digits < 18) {
      units = units * 10 + (word[i] - '0');
      ++digits;
      if (decimals >= 0) ++decimals;
    } else {
      return std::nullopt;
    }
  }
  if (decimals <= 0) return std::nullopt;
  return Fixed{word[0] == '-' ? -units : units, decimals};
}

// How far two builds' texts may differ.
struct Tolerance {
  int units;      // in the last decimal of each printed number
  bool nan_sign;  // "-nan" may stand for "nan"
};

bool words_agree(std::string a, std::string b, const Tolerance &tol) {
  if (a == b) return true;
  if (tol.nan_sign) {
    if (a == "-nan") a = "nan";
    if (b == "-nan") b = "nan";
    if (a == b) return true;
  }
  const std::optional<Fixed> x = fixed_of(a);
  const std::optional<Fixed> y = fixed_of(b);
  return x && y && x->decimals == y->decimals &&
         std::llabs(x->units - y->units) <= tol.units;
}

// Line for line, word for word, each number within the tolerance.  The
// first pair of lines that differ is kept in `example`.
bool texts_agree(const std::string &a, const std::string &b,
                 const Tolerance &tol, std::string &example) {
  std::istringstream in_a(a);
  std::istringstream in_b(b);
  std::string line_a;
  std::string line_b;
  while (true) {
    const bool more_a = static_cast<bool>(std::getline(in_a, line_a));
    const bool more_b = static_cast<bool>(std::getline(in_b, line_b));
    if (more_a != more_b) return false;
    if (!more_a) return true;
    if (line_a != line_b && example.empty())
      example = "this build: " + line_a + "\nthe other:  " + line_b + "\n";
    const std::vector<std::string> wa = words_of(line_a);
    const std::vector<std::string> wb = words_of(line_b);
    if (wa.size() != wb.size()) return false;
    for (size_t i = 0; i < wa.size(); ++i)
      if (!words_agree(wa[i], wb[i], tol)) return false;
  }
}

constexpr Tolerance one_unit{1, true};
constexpr Tolerance three_units{3, true};
constexpr Tolerance exact{0, false};
constexpr Tolerance nan_sign_only{0, true};

struct AgreementCase {
  const char *name;
  const char *this_text;
  const char *other_text;  // after CRLF -> LF
  Tolerance tol;
  bool agree;
};

const AgreementCase agreement_cases[] = {
    {"one unit in the sixth decimal", "202.350919\t-13.673466\n",
     "202.350920\t-13.673466\n", one_unit, true},
    {"two units", "202.350919\t-13.673466\n", "202.350921\t-13.673466\n",
     one_unit, false},
    {"three units where three are allowed", "202.350919\n", "202.350916\n",
     three_units, true},
    {"four units where three are allowed", "202.350919\n", "202.350923\n",
     three_units, false},
    {"one unit where none is allowed", "202.350919\n", "202.350920\n", exact,
     false},
    {"one unit across zero, sign term and all", "y= 0.46 x^3 +  0.00 x^0 \n",
     "y= 0.46 x^3 -  0.00 x^0 \n", one_unit, true},
    {"one unit across the decimal point", " 9.99\t\n", "10.00\t\n", one_unit,
     true},
    {"the sign of a not-a-number", "-nan\t-nan\n", "nan\tnan\n", one_unit,
     true},
    {"the sign of a not-a-number where it must agree", "-nan\n", "nan\n", exact,
     false},
    {"other decimals", "0.10\n", "0.1\n", one_unit, false},
    {"other words", "x^3\n", "x^2\n", one_unit, false},
    {"a missing line", "1.00\n2.00\n", "1.00\n", one_unit, false},
    {"a missing word", "1.00 2.00\n", "1.00\n", one_unit, false},
};

// The comparison's own rules, on hand-written lines.
TEST(BuildsAgree, NumbersMayDifferWithinTheToleranceAndNothingElse) {
  for (const AgreementCase &k : agreement_cases) {
    SCOPED_TRACE(k.name);
    std::string example;
    EXPECT_EQ(texts_agree(k.this_text, k.other_text, k.tol, example), k.agree);
  }
}

// What one run leaves: status, console and both files (nullopt: none).
struct Outcome {
  int status;
  std::string out;
  std::optional<std::string> report;
  std::optional<std::string> shape;
};

Outcome run(const Program &program, const std::string &data) {
  Scratch s;
  s.write(input_name, data);
  const Scratch::Result r = s.run({}, program);
  return {r.status, r.out, s.read(report_name), s.read(shape_name)};
}

enum class Agreement { bytes, within, none };

Agreement compare(const Outcome &mine, const Outcome &other,
                  const Tolerance &tol, std::string &example) {
  if (mine.status != other.status) return Agreement::none;
  const std::optional<std::string> texts_m[] = {mine.out, mine.report,
                                                mine.shape};
  const std::optional<std::string> texts_o[] = {other.out, other.report,
                                                other.shape};
  Agreement result = Agreement::bytes;
  for (int i = 0; i < 3; ++i) {
    if (texts_m[i].has_value() != texts_o[i].has_value())
      return Agreement::none;
    if (!texts_m[i]) continue;
    const std::optional<std::string> o =
        windows_host() ? crlf_to_lf(*texts_o[i]) : texts_o[i];
    if (!o) return Agreement::none;
    if (*o == *texts_m[i]) continue;
    if (!texts_agree(*texts_m[i], *o, tol, example)) return Agreement::none;
    result = Agreement::within;
  }
  return result;
}

// One class of data sets and how far the builds may differ on it; nullopt:
// no expectation, the differences are only counted.
struct DataClass {
  const char *kind;
  std::vector<std::string> sets;
  std::optional<Tolerance> tol;
};

// Runs both builds on each data set of the class and prints how they
// agreed.
void expect_agreement(const DataClass &c) {
  int bytes = 0;
  int within = 0;
  int shown = 0;
  std::string examples;
  for (const std::string &data : c.sets) {
    std::string example;
    const Agreement a =
        compare(run(linux_build(), data), run(program_under_test(), data),
                c.tol.value_or(exact), example);
    if (c.tol) {
      EXPECT_NE(a, Agreement::none) << "the builds disagree on:\n"
                                    << data << example;
    }
    bytes += a == Agreement::bytes;
    within += a == Agreement::within;
    if (a != Agreement::bytes && shown++ < 2)
      examples += "  on\n" + data + example;
  }
  std::printf(
      "%s: %zu data sets, %d the same byte for byte (line ends aside), ",
      c.kind, c.sets.size(), bytes);
  if (c.tol && c.tol->units > 0)
    std::printf("%d within %d unit%s of the last decimal%s, ", within,
                c.tol->units, c.tol->units == 1 ? "" : "s",
                c.tol->nan_sign ? " or a not-a-number's sign" : "");
  else if (c.tol && c.tol->nan_sign)
    std::printf("%d differing only in a not-a-number's sign, ", within);
  std::printf("%zu different%s\n%s", c.sets.size() - bytes - within,
              c.tol ? "" : " (counted, not required)", examples.c_str());
}

TEST(BuildsAgree, OnASeededCorpus) {
  ASSERT_TRUE(program_under_test().path != linux_build().path ||
              !program_under_test().launcher.empty())
      << "compares another build (CUBICFIT_PROGRAM, CUBICFIT_LAUNCHER) with "
         "this one";
  const Other other = other_build();
  const bool windows = other == Other::windows;
  const bool glibc = other == Other::arm64 || other == Other::no_fma;
  // A not-a-number's sign may differ where the processor or the compiler
  // does; six equal t make the fits divide zero by zero.
  const Tolerance equal_t = windows                  ? one_unit
                            : other == Other::no_fma ? exact
                                                     : nan_sign_only;
  // Ill-conditioned data shows every last bit of pow.
  const std::optional<Tolerance> ill =
      other == Other::arm64 ? std::optional<Tolerance>(exact) : std::nullopt;
  Corpus corpus;
  DataClass classes[] = {
      {"t spread over [0, 1]", {}, windows ? one_unit : exact},
      {"all t equal", {}, equal_t},
      {"data that cannot be read", {}, exact},
      {"t spread over [-3, 8]", {}, windows ? three_units : exact},
      {"t spread over [100, 101]", {}, ill},
      {"t crowded into [0.5, 0.505]", {}, ill},
      // Spellings that C libraries read differently: the sign of "-nan",
      // "nan(...)", and an exponent or a hexadecimal number cut short.
      {"spellings the C libraries read differently",
       {},
       glibc ? std::optional<Tolerance>(exact) : std::nullopt},
  };
  for (const char *first : {"-nan", "nan(123)", "1e", "1e+", "1.5e-x", "0x1p"})
    classes[6].sets.push_back(std::string(first) +
                              " 2 3 4 5 6\n0 1 2 3 4 5\n0 0.2 0.4 0.6 0.8 1\n");
  // Made in this order, so that each class's sets stay the same when
  // classes are added after it.
  for (int i = 0; i < n_spread; ++i)
    classes[0].sets.push_back(corpus.values() + corpus.values() +
                              corpus.spread_parameters());
  for (int i = 0; i < n_degenerate; ++i)
    classes[1].sets.push_back(corpus.values() + corpus.values() +
                              corpus.equal_parameters());
  for (int i = 0; i < n_bad; ++i) classes[2].sets.push_back(corpus.bad_data());
  for (int i = 0; i < n_moderate; ++i)
    classes[3].sets.push_back(corpus.values() + corpus.values() +
                              corpus.parameters(-30000, 110000, 4));
  for (int i = 0; i < n_ill; ++i)
    classes[4].sets.push_back(corpus.values() + corpus.values() +
                              corpus.parameters(1000000, 10000, 4));
  for (int i = 0; i < n_ill; ++i)
    classes[5].sets.push_back(corpus.values() + corpus.values() +
                              corpus.parameters(500000, 5000, 6));
  for (const DataClass &c : classes) expect_agreement(c);
}

}  // namespace
