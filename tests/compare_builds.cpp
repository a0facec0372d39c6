// Another build of the same sources against the reference build (the
// build machine's own, see harness.h), on a seeded corpus of generated data
// sets, class by class.  Both must give the same exit status, console lines
// and files, byte for byte once Windows line ends are turned into '\n',
// except where the other build's C library computes pow or reads a number
// differently.  CUBICFIT_BUILD names the build, and so how far it may
// differ:
//   windows  mingw-w64's C library: its pow is not correctly rounded, so a
//            printed number may be a few units off in its last decimal;
//            it reads some spellings differently; ill-conditioned data is
//            only counted
//   no-fma   this program on a processor without FMA: glibc picks another
//            variant of pow, so ill-conditioned data is only counted
//   web      emscripten's C library: glibc's pow for processors without
//            FMA, so ill-conditioned data is only counted; it reads some
//            spellings differently, which are counted
//   any other (arm64, clang, the g++ presets): glibc's pow, which returns
//            the same bits everywhere, so every class agrees byte for byte
// The counts must be those of the table of the builds in
// docs/development.md, and how the build reads each unusual spelling what
// the manuals' tables of spellings (README.md, README.ja.md) say of it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"
#include "support.h"

namespace {

constexpr std::uint64_t seed = 20261222;

constexpr int n_spread = 300;     // t spread over [0, 1]
constexpr int n_degenerate = 50;  // all t equal
constexpr int n_bad = 50;         // data that cannot be read
constexpr int n_moderate = 300;   // t spread over [-3, 8]
constexpr int n_ill = 500;        // t near 100, or crowded together

// Every build that CI runs, by the name cmake/host.cmake gives it (the
// Debian architecture for Linux), with the column of docs/development.md's
// table
// that holds its counts, and how its C library differs.
struct Build {
  const char *name;
  const char *column;
  bool windows;  // mingw-w64's pow and %lf
  bool no_fma;   // glibc's other pow
  bool web;      // emscripten's %lf
};

constexpr Build builds[] = {
    {"amd64", "other Linux builds", false, false, false},
    {"arm64", "arm64", false, false, false},
    {"windows", "Windows", true, false, false},
    {"no-fma", "no FMA", false, true, false},
    {"web", "page", false, false, true},
};

// The build CUBICFIT_BUILD names; a build the table does not know fails
// the comparison, which cannot tell what to expect of it.
Build build_under_test() {
  const char *named = std::getenv("CUBICFIT_BUILD");
  const std::string name = named != nullptr ? named : "";
  for (const Build &b : builds)
    if (name == b.name) return b;
  throw std::runtime_error(
      "the builds comparison does not know the build \"" + name +
      "\": add it to the table of builds in tests/compare_builds.cpp and a "
      "column for it to the table \"How the builds compare\" in "
      "docs/development.md");
}

// The table's column for the build.
std::string readme_column(const Build &b) { return b.column; }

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

// The words of a line with its numbers as the report writes them: a
// formula line is its label and its four numbers, each with its sign
// (formula_numbers), so that a coefficient near zero may change its sign
// along with its value, "y=-0.00" against "y= 0.00" included; any other
// line is split at blanks.
std::vector<std::string> words_of(const std::string &line) {
  std::vector<std::string> words = formula_numbers(line);
  if (!words.empty()) {
    words.insert(words.begin(), formula_label());
    return words;
  }
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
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
  int units;  // in the last decimal of each printed number
};

bool words_agree(const std::string &a, const std::string &b,
                 const Tolerance &tol) {
  if (a == b) return true;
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
      example = "this build: " + readable(line_a) +
                "\nthe other:  " + readable(line_b) + "\n";
    const std::vector<std::string> wa = words_of(line_a);
    const std::vector<std::string> wb = words_of(line_b);
    if (wa.size() != wb.size()) return false;
    for (size_t i = 0; i < wa.size(); ++i)
      if (!words_agree(wa[i], wb[i], tol)) return false;
  }
}

constexpr Tolerance one_unit{1};
constexpr Tolerance three_units{3};
constexpr Tolerance exact{0};

struct AgreementCase {
  const char *name;
  std::string this_text;
  std::string other_text;  // after CRLF -> LF
  Tolerance tol;
  bool agree;
};

// A formula line with the terms after its label.
std::string formula(const char *terms) { return formula_label() + terms; }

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
    {"one unit across zero, sign term and all",
     formula(" 0.46 x^3 -  1.68 x^2 +  6.22 x^1 +  0.00 x^0 \n"),
     formula(" 0.46 x^3 -  1.68 x^2 +  6.22 x^1 -  0.00 x^0 \n"), one_unit,
     true},
    // Data on a quadratic (x = 0, y = 1 ... 6): the cubic term is rounding
    // noise, of either sign.
    {"a leading zero of either sign",
     formula(" 0.00 x^3 -  0.00 x^2 +  5.00 x^1 +  1.00 x^0 \n"),
     formula("-0.00 x^3 +  0.00 x^2 +  5.00 x^1 +  1.00 x^0 \n"), exact, true},
    {"a leading coefficient one unit off across zero",
     formula(" 0.00 x^3 -  0.00 x^2 +  5.00 x^1 +  1.00 x^0 \n"),
     formula("-0.01 x^3 +  0.00 x^2 +  5.00 x^1 +  1.00 x^0 \n"), one_unit,
     true},
    {"a formula line against its numbers alone",
     formula(" 0.46 x^3 -  1.68 x^2 +  6.22 x^1 +  0.00 x^0 \n"),
     "0.46 -1.68 6.22 0.00\n", one_unit, false},
    {"a formula line's term two units off",
     formula(" 0.46 x^3 -  1.68 x^2 +  6.22 x^1 -  0.02 x^0 \n"),
     formula(" 0.46 x^3 -  1.68 x^2 +  6.24 x^1 -  0.02 x^0 \n"), one_unit,
     false},
    {"one unit across the decimal point", " 9.99\t\n", "10.00\t\n", one_unit,
     true},
    {"the sign of a not-a-number", "-nan\t-nan\n", "nan\tnan\n", one_unit,
     false},
    {"other decimals", "0.10\n", "0.1\n", one_unit, false},
    // One unit is one of each number's own last decimal.
    {"one unit of the first decimal", "0.1\n", "0.2\n", one_unit, true},
    {"one unit of another decimal", "0.01\n", "0.1\n", one_unit, false},
    {"two units across zero", "-0.01\n", "0.01\n", one_unit, false},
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

// Every data set run by the program, side by side.
std::vector<Outcome> run_each(const Program &program,
                              const std::vector<std::string> &sets) {
  std::vector<std::unique_ptr<Scratch>> folders;
  std::vector<const Scratch *> dirs;
  for (const std::string &data : sets) {
    folders.push_back(std::make_unique<Scratch>());
    folders.back()->write(input_name, data);
    dirs.push_back(folders.back().get());
  }
  const std::vector<Result> results = run_all(dirs, program);
  std::vector<Outcome> outcomes;
  for (size_t i = 0; i < sets.size(); ++i)
    outcomes.push_back({results[i].status, results[i].out,
                        folders[i]->read(report_name),
                        folders[i]->read(shape_name)});
  return outcomes;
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
  const char *kind;  // as the table of the builds names it, after the count
  std::vector<std::string> sets;
  std::optional<Tolerance> tol;
};

// How the builds agreed on one class.
struct Tally {
  int bytes = 0;   // the same byte for byte (line ends aside)
  int within = 0;  // within the tolerance
  int other = 0;   // neither
};

// Compares the outcomes of one class and prints how they agreed.
Tally expect_agreement(const DataClass &c, const Outcome *mine,
                       const Outcome *other) {
  Tally n;
  int shown = 0;
  std::string examples;
  for (size_t i = 0; i < c.sets.size(); ++i) {
    std::string example;
    const Agreement a =
        compare(mine[i], other[i], c.tol.value_or(exact), example);
    if (c.tol) {
      EXPECT_NE(a, Agreement::none) << "the builds disagree on:\n"
                                    << c.sets[i] << example;
    }
    n.bytes += a == Agreement::bytes;
    n.within += a == Agreement::within;
    n.other += a == Agreement::none;
    if (a != Agreement::bytes && shown++ < 2)
      examples += "  on\n" + c.sets[i] + example;
  }
  std::printf("%zu %s: %d the same byte for byte (line ends aside), ",
              c.sets.size(), c.kind, n.bytes);
  if (c.tol && c.tol->units > 0)
    std::printf("%d within %d unit%s of the last decimal, ", n.within,
                c.tol->units, c.tol->units == 1 ? "" : "s");
  std::printf("%d different%s\n%s", n.other,
              c.tol ? "" : " (counted, not required)", examples.c_str());
  return n;
}

std::vector<std::string> cells(const std::string &row) {
  std::vector<std::string> c;
  std::istringstream in(row);
  std::string cell;
  std::getline(in, cell, '|');  // before the first bar
  while (std::getline(in, cell, '|')) {
    const size_t first = cell.find_first_not_of(' ');
    const size_t last = cell.find_last_not_of(' ');
    c.push_back(
        first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  if (!c.empty() && c.back().empty()) c.pop_back();  // after the last bar
  return c;
}

// The rows of the table under the heading of a document of the source,
// each as its cells, the column headings first.
std::vector<std::vector<std::string>> document_table(const char *document,
                                                     const char *heading) {
  std::ifstream in(std::string(CUBICFIT_SOURCE_DIR) + "/" + document);
  EXPECT_TRUE(in) << "cannot read " << document;
  std::vector<std::vector<std::string>> rows;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) inside = line == heading;
    if (inside && line.rfind("|", 0) == 0 && line.rfind("|---", 0) != 0)
      rows.push_back(cells(line));
  }
  return rows;
}

// The developers' document's table of the builds.
std::vector<std::vector<std::string>> readme_builds_table() {
  return document_table("docs/development.md", "## How the builds compare");
}

// The table's count for this build and class, or "" if it has none.
std::string readme_count(const std::vector<std::vector<std::string>> &table,
                         const std::string &column, const std::string &row) {
  if (table.empty()) return "";
  const std::vector<std::string> &head = table.front();
  const auto at = std::find(head.begin(), head.end(), column);
  if (at == head.end()) return "";
  const size_t k = static_cast<size_t>(at - head.begin());
  for (const std::vector<std::string> &r : table)
    if (!r.empty() && r.front() == row && k < r.size()) return r[k];
  return "";
}

TEST(BuildsAgree, OnASeededCorpus) {
  const Program &other = program_under_test();
  ASSERT_TRUE(other.path != reference_build().path || !other.launcher.empty())
      << "compares another build (CUBICFIT_PROGRAM, CUBICFIT_LAUNCHER) with "
         "the reference";
  const Build build = build_under_test();
  // Ill-conditioned data shows every last bit of pow.
  const bool other_pow = build.windows || build.no_fma || build.web;
  const std::optional<Tolerance> ill =
      other_pow ? std::nullopt : std::optional<Tolerance>(exact);
  const bool other_scanf = build.windows || build.web;
  Corpus corpus;
  DataClass classes[] = {
      {"with t spread over [0, 1]", {}, build.windows ? one_unit : exact},
      {"with all six t equal", {}, exact},
      {"that cannot be read", {}, exact},
      {"with t spread over [−3, 8]", {}, build.windows ? three_units : exact},
      {"with t spread over [100, 101]", {}, ill},
      {"with t crowded into [0.5, 0.505]", {}, ill},
      // Spellings that C libraries read differently: the sign of "-nan",
      // "nan(...)", and an exponent or a hexadecimal number cut short.
      {"with a spelling that C libraries read differently",
       {},
       other_scanf ? std::nullopt : std::optional<Tolerance>(exact)},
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

  std::vector<std::string> all;
  for (const DataClass &c : classes)
    all.insert(all.end(), c.sets.begin(), c.sets.end());
  const std::vector<Outcome> mine = run_each(reference_build(), all);
  const std::vector<Outcome> theirs = run_each(other, all);
  const auto table = readme_builds_table();
  const std::string column = readme_column(build);
  std::printf("%s against the reference build:\n", build.name);
  size_t at = 0;
  for (const DataClass &c : classes) {
    const Tally n = expect_agreement(c, &mine[at], &theirs[at]);
    at += c.sets.size();
    const std::string row = std::to_string(c.sets.size()) + " " + c.kind;
    EXPECT_EQ(readme_count(table, column, row), std::to_string(n.bytes))
        << "docs/development.md, \"How the builds compare\", column \""
        << column << "\", row \"" << row
        << "\": put the figure this run measured";
  }
}

// How a manual names the columns of its table of spellings, and what it
// calls data read and not read.
struct SpellingTable {
  const char *document, *heading;
  const char *linux_column, *windows_column, *page_column;
  const char *read, *not_read;  // after the echo and a comma
};

const SpellingTable spelling_tables[] = {
    {"README.md", "## How the builds differ", "Linux and arm64", "Windows",
     "page", "`, read", "`, not read"},
    {"README.ja.md", "## 版による違い", "Linux版、arm64版", "Windows版",
     "ブラウザー版", "`、読める", "`、読めない"},
};

// A manual's table of spellings as one column reads it: each row's
// spelling, out of its backticks, and the column's cell ("" where the row
// has none); or what keeps the table from being read.
struct SpellingColumn {
  std::vector<std::string> spellings;
  std::vector<std::string> cells;
  std::string fault;  // "" if none
};

SpellingColumn spelling_column(
    const std::vector<std::vector<std::string>> &table,
    const std::string &column) {
  SpellingColumn c;
  if (table.size() < 2) {
    c.fault = "no table";
    return c;
  }
  const std::vector<std::string> &head = table.front();
  const auto at = std::find(head.begin(), head.end(), column);
  if (at == head.end()) {
    c.fault = "no column \"" + column + "\"";
    return c;
  }
  const size_t k = static_cast<size_t>(at - head.begin());
  for (size_t r = 1; r < table.size(); ++r) {
    const std::string &spelling = table[r].front();
    if (!(spelling.size() > 2 && spelling.front() == '`' &&
          spelling.back() == '`')) {
      c.fault = "a spelling not in backticks: " + spelling;
      return c;
    }
    c.spellings.push_back(spelling.substr(1, spelling.size() - 2));
    c.cells.push_back(k < table[r].size() ? table[r][k] : "");
  }
  return c;
}

struct SpellingColumnCase {
  const char *name;
  std::vector<std::vector<std::string>> table;
  std::vector<std::string> spellings, cells;
  std::string fault;
};

const SpellingColumnCase spelling_column_cases[] = {
    {"every row, the first too",
     {{"spelling", "A", "B"}, {"`-nan`", "a1", "b1"}, {"`1e`", "a2", "b2"}},
     {"-nan", "1e"},
     {"b1", "b2"},
     ""},
    {"a row without the column's cell",
     {{"spelling", "A", "B"}, {"`-nan`", "a1", "b1"}, {"`1e`", "a2"}},
     {"-nan", "1e"},
     {"b1", ""},
     ""},
    {"one row", {{"spelling", "B"}, {"`1e`", "b1"}}, {"1e"}, {"b1"}, ""},
    {"no row", {{"spelling", "B"}}, {}, {}, "no table"},
    {"no such column",
     {{"spelling", "A"}, {"`1e`", "a1"}},
     {},
     {},
     "no column \"B\""},
    {"a spelling without backticks",
     {{"spelling", "B"}, {"`-nan`", "b1"}, {"1e", "b2"}},
     {"-nan"},
     {"b1"},
     "a spelling not in backticks: 1e"},
    {"a spelling without its closing backtick",
     {{"spelling", "B"}, {"`1e", "b1"}},
     {},
     {},
     "a spelling not in backticks: `1e"},
    {"backticks around nothing",
     {{"spelling", "B"}, {"``", "b1"}},
     {},
     {},
     "a spelling not in backticks: ``"},
};

// The spellings' test reads its tables whole, and refuses one it cannot
// read.
TEST(BuildsAgree, ReadATableOfSpellingsRowByRow) {
  for (const SpellingColumnCase &k : spelling_column_cases) {
    SCOPED_TRACE(k.name);
    const SpellingColumn c = spelling_column(k.table, "B");
    EXPECT_EQ(c.spellings, k.spellings);
    EXPECT_EQ(c.cells, k.cells);
    EXPECT_EQ(c.fault, k.fault);
  }
}

// Fails unless the program does with each spelling of the table what the
// column says: each spelling is put as the first x of the example, and
// the cell is what the report echoes for it (inside backticks) and
// whether the data is read (status 0) or not (status 1).
void expect_as_the_table_says(
    const Program &program, const SpellingTable &manual,
    const std::vector<std::vector<std::string>> &table, const char *column) {
  const SpellingColumn c = spelling_column(table, column);
  ASSERT_EQ(c.fault, "") << manual.document << ", " << manual.heading;
  std::vector<std::string> sets;
  for (const std::string &spelling : c.spellings)
    sets.push_back(spelling +
                   " 1.10 2.30 3.20 4.10 5.00\n"
                   "0.00 1.60 2.10 1.90 2.30 3.40\n"
                   "0.0 0.2 0.4 0.6 0.8 1.0\n");
  // What the build does with each, in the same words: a run left out
  // is a cell missing.
  std::vector<std::string> build_does;
  for (const Outcome &run : run_each(program, sets)) {
    const std::string report = run.report.value_or("");
    // The echo of x is the report's second line; its first field.
    const size_t line = report.find('\n') + 1;
    const std::string first =
        report.substr(line, report.find('\t', line) - line);
    build_does.push_back("`" + first +
                         (run.status == 0 ? manual.read : manual.not_read));
  }
  EXPECT_EQ(build_does, c.cells)
      << manual.heading << ", column " << column << ", row by row";
}

// The manuals' tables of how each C library reads an unusual spelling:
// the build under test must do what its column says.
TEST(BuildsAgree, ReadTheSpellingsAsTheManualsSay) {
  const Build build = build_under_test();
  for (const SpellingTable &manual : spelling_tables) {
    SCOPED_TRACE(manual.document);
    const char *column = build.windows ? manual.windows_column
                         : build.web   ? manual.page_column
                                       : manual.linux_column;
    expect_as_the_table_says(program_under_test(), manual,
                             document_table(manual.document, manual.heading),
                             column);
  }
}

// The check above fails a build that reads a spelling otherwise than its
// column says: the reference build (glibc) against README.md's column for
// Linux, as it stands and with one cell changed.
TEST(BuildsAgree, ASpellingReadOtherwiseThanTheTableSaysFails) {
  const SpellingTable &manual = spelling_tables[0];
  const std::vector<std::string> head = {"spelling", "Linux and arm64"};
  struct {
    const char *name;
    std::vector<std::vector<std::string>> table;
    const char *says;  // in the failure's message; nullptr: passes
  } const cases[] = {
      {"as the manual says",
       {head, {"`1e`", "` 1.00`, read"}, {"`nan(123)`", "`  nan`, not read"}},
       nullptr},
      {"the first row's data not read",
       {head,
        {"`1e`", "` 1.00`, not read"},
        {"`nan(123)`", "`  nan`, not read"}},
       "row by row"},
      {"the last row's echo",
       {head, {"`1e`", "` 1.00`, read"}, {"`nan(123)`", "` -nan`, not read"}},
       "row by row"},
      {"a table it cannot read", {head}, "no table"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    ::testing::TestPartResultArray failures;
    {
      const ::testing::ScopedFakeTestPartResultReporter intercept(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS,
          &failures);
      expect_as_the_table_says(reference_build(), manual, k.table,
                               manual.linux_column);
    }
    ASSERT_EQ(failures.size(), k.says != nullptr ? 1 : 0);
    if (k.says != nullptr) {
      EXPECT_NE(
          std::string(failures.GetTestPartResult(0).message()).find(k.says),
          std::string::npos)
          << failures.GetTestPartResult(0).message();
    }
  }
}

}  // namespace
