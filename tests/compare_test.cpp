// The build under test (the Windows build) against the Linux build of the
// same sources, on a seeded corpus of generated data sets.  Both must give
// the same exit status, console lines and files, line for line, once the
// Windows line ends are turned into '\n'; each printed number may differ by
// one unit in its last decimal (the C libraries' pow differ in the last
// bit) and a not-a-number in its sign.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "program.h"
#include "support.h"

namespace {

constexpr std::uint64_t seed = 20261222;
constexpr int n_spread = 300;     // t spread over [0, 1]
constexpr int n_degenerate = 50;  // all t equal
constexpr int n_bad = 50;         // data that cannot be read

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

  // One parameter value in each sixth of [0, 1), in random order.
  std::string spread_parameters() {
    long long t[n_samples];
    for (int i = 0; i < n_samples; ++i) t[i] = i * 1666 + below(1666);
    for (int i = n_samples - 1; i > 0; --i) std::swap(t[i], t[below(i + 1)]);
    std::string s;
    for (long long u : t) s += decimal(u, 4) + " ";
    return s + "\n";
  }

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

bool words_agree(std::string a, std::string b) {
  if (a == b) return true;
  if (a == "-nan") a = "nan";
  if (b == "-nan") b = "nan";
  if (a == b) return true;
  const std::optional<Fixed> x = fixed_of(a);
  const std::optional<Fixed> y = fixed_of(b);
  return x && y && x->decimals == y->decimals &&
         std::llabs(x->units - y->units) <= 1;
}

// Line for line, word for word, each number within one unit.  The first
// pair of lines that differ is kept in `example`.
bool texts_agree(const std::string &a, const std::string &b,
                 std::string &example) {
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
      example = "Linux:   " + line_a + "\nWindows: " + line_b + "\n";
    const std::vector<std::string> wa = words_of(line_a);
    const std::vector<std::string> wb = words_of(line_b);
    if (wa.size() != wb.size()) return false;
    for (size_t i = 0; i < wa.size(); ++i)
      if (!words_agree(wa[i], wb[i])) return false;
  }
}

struct AgreementCase {
  const char *name;
  const char *linux_text;
  const char *windows_text;  // after CRLF -> LF
  bool agree;
};

const AgreementCase agreement_cases[] = {
    {"one unit in the sixth decimal", "202.350919\t-13.673466\n",
     "202.350920\t-13.673466\n", true},
    {"two units", "202.350919\t-13.673466\n", "202.350921\t-13.673466\n",
     false},
    {"one unit across zero, sign term and all", "y= 0.46 x^3 +  0.00 x^0 \n",
     "y= 0.46 x^3 -  0.00 x^0 \n", true},
    {"one unit across the decimal point", " 9.99\t\n", "10.00\t\n", true},
    {"the sign of a not-a-number", "-nan\t-nan\n", "nan\tnan\n", true},
    {"other decimals", "0.10\n", "0.1\n", false},
    {"other words", "x^3\n", "x^2\n", false},
    {"a missing line", "1.00\n2.00\n", "1.00\n", false},
    {"a missing word", "1.00 2.00\n", "1.00\n", false},
};

// The comparison's own rules, on hand-written lines.
TEST(BuildsAgree, NumbersMayDifferByOneUnitAndNothingElse) {
  for (const AgreementCase &k : agreement_cases) {
    SCOPED_TRACE(k.name);
    std::string example;
    EXPECT_EQ(texts_agree(k.linux_text, k.windows_text, example), k.agree);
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

enum class Agreement { bytes, within_one_unit, none };

Agreement compare(const Outcome &lin, const Outcome &win,
                  std::string &example) {
  if (lin.status != win.status) return Agreement::none;
  const std::optional<std::string> texts_l[] = {lin.out, lin.report, lin.shape};
  const std::optional<std::string> texts_w[] = {win.out, win.report, win.shape};
  Agreement result = Agreement::bytes;
  for (int i = 0; i < 3; ++i) {
    if (texts_l[i].has_value() != texts_w[i].has_value())
      return Agreement::none;
    if (!texts_l[i]) continue;
    const std::optional<std::string> w = crlf_to_lf(*texts_w[i]);
    if (!w) return Agreement::none;
    if (*w == *texts_l[i]) continue;
    if (!texts_agree(*texts_l[i], *w, example)) return Agreement::none;
    result = Agreement::within_one_unit;
  }
  return result;
}

// Runs both builds on each data set and prints how they agreed.
void expect_agreement(const char *kind, const std::vector<std::string> &sets) {
  int bytes = 0;
  int within = 0;
  std::string examples;
  for (const std::string &data : sets) {
    std::string example;
    const Agreement a = compare(run(linux_build(), data),
                                run(program_under_test(), data), example);
    EXPECT_NE(a, Agreement::none) << "the builds disagree on:\n"
                                  << data << example;
    bytes += a == Agreement::bytes;
    within += a == Agreement::within_one_unit;
    if (a == Agreement::within_one_unit && within <= 2)
      examples += "  on\n" + data + example;
  }
  std::printf(
      "%s: %zu data sets, %d the same byte for byte (line ends aside), %d "
      "within one unit of the last decimal, %zu different\n%s",
      kind, sets.size(), bytes, within, sets.size() - bytes - within,
      examples.c_str());
}

TEST(BuildsAgree, OnASeededCorpus) {
  ASSERT_TRUE(program_under_test().windows)
      << "compares the Windows build with the Linux build";
  Corpus corpus;
  std::vector<std::string> spread;
  std::vector<std::string> degenerate;
  std::vector<std::string> bad;
  for (int i = 0; i < n_spread; ++i)
    spread.push_back(corpus.values() + corpus.values() +
                     corpus.spread_parameters());
  for (int i = 0; i < n_degenerate; ++i)
    degenerate.push_back(corpus.values() + corpus.values() +
                         corpus.equal_parameters());
  for (int i = 0; i < n_bad; ++i) bad.push_back(corpus.bad_data());
  expect_agreement("t spread over [0, 1]", spread);
  expect_agreement("all t equal", degenerate);
  expect_agreement("data that cannot be read", bad);
}

}  // namespace
