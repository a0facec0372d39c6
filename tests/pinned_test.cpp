// Whole runs whose every byte is pinned: each rounding the program makes
// (the powers, the order of the sums, the solver's multipliers and back
// substitution, the sampler's accumulated step and running powers) shows in
// the six decimals of the shape file or the coefficients of the report, so
// any change to that order of operations fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "exact_fit.h"
#include "harness.h"
#include "support.h"

namespace {

std::string source_file(const std::string &path) {
  std::ifstream in(std::string(CUBICFIT_SOURCE_DIR) + "/" + path,
                   std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Where a case's expected bytes come from.
enum class Source {
  // Worked in exact arithmetic, independently of the program: they hold on
  // every platform.
  exact,
  // Ill-conditioned: the bytes of the program built on Linux with glibc's
  // pow (as of the commit that added them), which an independent
  // double-precision implementation of the same order of operations
  // reproduced byte for byte.  Another C library's pow rounds differently
  // in the last bit, so they hold for the Linux build only.
  golden,
};

// A run is doubted where some printed number is 2 or more units off the
// exact fit, and not where every one is the exact value rounded.
void expect_doubt_is_due(const std::string &input, const Scratch &s,
                         bool doubted) {
  const std::optional<double> worst = worst_printed(
      input, s.read(report_name).value_or(""), s.read(shape_name).value_or(""));
  ASSERT_TRUE(worst.has_value());
  if (doubted)
    EXPECT_GE(*worst, 2);
  else
    EXPECT_LE(*worst, 0.5);
}

bool holds_here(Source source) {
  return source == Source::exact || !windows_host();
}

struct WholeRunCase {
  const char *name;
  const char *input;     // the data file, from the source tree
  const char *expected;  // folder of output_curve.utf8 and output_shape.dat
  Source source;
  // The run says that a printed number may be wrong: the exact fit (worked
  // in rational arithmetic) differs from one by 2 or more units of 10^-14
  // of its value.
  bool doubted;
};

const WholeRunCase whole_run_cases[] = {
    // The exact least-squares cubics of the decimal samples, solved in
    // rational arithmetic, evaluated at k/20 and rounded to the printed
    // decimals; no printed digit lies near enough to a rounding boundary
    // for the double arithmetic to change it.
    {"the bundled example", "examples/korvanel.dat", "tests/runs/example",
     Source::exact, false},
    // The example's x and y times 10^9 and 10^12: the shape file's six
    // decimals now show the last bits of every value.
    {"the example scaled by 10^9", "tests/runs/example-1e9/korvanel.dat",
     "tests/runs/example-1e9", Source::golden, true},
    {"the example scaled by 10^12", "tests/runs/example-1e12/korvanel.dat",
     "tests/runs/example-1e12", Source::golden, true},
    // One x sample of 10^15 among zeros, at t = 0.6, where pow(0.6, 3) and
    // 0.6 * 0.6 * 0.6 differ in their last bit: the right-hand side is that
    // one term, so how its power is formed shows in every x value.
    {"an outlier of 10^15 at t = 0.6", "tests/runs/outlier-at-0.6/korvanel.dat",
     "tests/runs/outlier-at-0.6", Source::golden, true},
    // The example's x and y times 10^12 at parameter values where
    // pow(t, 2) and t * t differ in their last bit (t = 0.48517613828190131
    // among them): a compiler that turns pow(t, 2) into a multiplication
    // changes every shape line.
    {"squares by pow, not by multiplication",
     "tests/runs/square-by-pow/korvanel.dat", "tests/runs/square-by-pow",
     Source::golden, true},
};

TEST(PinnedBytes, WholeRunsWriteBothFilesByteForByte) {
  for (const WholeRunCase &k : whole_run_cases) {
    SCOPED_TRACE(k.name);
    if (!holds_here(k.source)) continue;
    const std::string dir = k.expected;
    Scratch s;
    s.write(input_name, source_file(k.input));
    const Result r = s.run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, k.doubted ? imprecise_line() : "");
    expect_doubt_is_due(source_file(k.input), s, k.doubted);
    EXPECT_EQ(s.read(report_name),
              host_text(sjis(source_file(dir + "/output_curve.utf8"))));
    EXPECT_EQ(s.read(shape_name),
              host_text(source_file(dir + "/output_shape.dat")));
  }
}

// The manuals' Accuracy tables: samples exactly on
// x(t) = 1 + t - t^2/2 + t^3/4 at six evenly spaced parameter values,
// y the same, and the run's warnings and x(t) line.  The first row's line
// is the exact cubic's; the others are ill-conditioned, their lines the
// bytes of the Linux build (glibc's pow) and of the Windows build under
// wine (mingw-w64's pow) as of the commit that added them.
struct AccuracyRow {
  const char *parameters;  // as the manuals state them
  // The parameter values are (first + i step) / 10^digits.
  long long first;
  long long step;
  int digits;
  int warnings;  // singular-matrix warnings in the whole run, on each build
  bool doubted;  // the run says a printed number may be wrong
  // The x(t) line without its label and final blank, on Linux and the page,
  // and on Windows.
  const char *formula;
  const char *windows_formula;
};

const AccuracyRow accuracy_rows[] = {
    {"0, 0.2, …, 1", 0, 2, 1, 0, false,
     " 0.25 x^3 -  0.50 x^2 +  1.00 x^1 +  1.00 x^0",
     " 0.25 x^3 -  0.50 x^2 +  1.00 x^1 +  1.00 x^0"},
    {"10, 10.2, …, 11", 100, 2, 1, 0, true,
     " 0.25 x^3 -  0.50 x^2 +  1.00 x^1 +  1.00 x^0",
     " 0.25 x^3 -  0.50 x^2 +  1.00 x^1 +  1.00 x^0"},
    {"100, 100.2, …, 101", 1000, 2, 1, 0, true,
     " 0.31 x^3 - 17.90 x^2 + 1749.82 x^1 - 58583.77 x^0",
     " 1.24 x^3 - 299.92 x^2 + 30092.84 x^1 - 1008062.28 x^0"},
    {"0.5, 0.501, …, 0.505", 500, 1, 3, 0, true,
     " 3.15 x^3 -  4.88 x^2 +  3.20 x^1 +  0.63 x^0",
     " 2.58 x^3 -  4.02 x^2 +  2.77 x^1 +  0.70 x^0"},
    {"0.5, 0.50001, …, 0.50005", 50000, 1, 5, 2, true,
     " 5.25 x^3 +  1.50 x^2 -  4.75 x^1 +  2.75 x^0",
     "-1.63 x^3 +  4.69 x^2 -  2.78 x^1 +  1.83 x^0"},
};

// The data file of a row, every sample written as the exact decimal value
// of the cubic, so that reading it makes the only rounding.
std::string accuracy_input(const AccuracyRow &row) {
  long long p = 1;  // 10^digits
  for (int d = 0; d < row.digits; ++d) p *= 10;
  std::string ts;
  std::string xs;
  for (int i = 0; i < n_samples; ++i) {
    // With t = u / p, x 100 p^3 = 100 p^3 + 100 p^2 u - 50 p u^2 + 25 u^3.
    const long long u = row.first + i * row.step;
    const long long x =
        100 * p * p * p + 100 * p * p * u - 50 * p * u * u + 25 * u * u * u;
    ts += decimal(u, row.digits) + " ";
    xs += decimal(x, 3 * row.digits + 2) + " ";
  }
  return xs + "\n" + xs + "\n" + ts + "\n";
}

// Where a manual keeps its Accuracy table, and how it says whether a
// printed number may be wrong.
struct AccuracyTable {
  const char *document, *heading, *yes, *no;
};

const AccuracyTable accuracy_tables[] = {
    {"README.md", "## Accuracy", "yes", "no"},
    {"README.ja.md", "## 精度について", "あり", "なし"},
};

std::string manual_row(const AccuracyTable &table, const AccuracyRow &row) {
  return "| " + std::string(row.parameters) + " | " +
         std::to_string(row.warnings) + " | " +
         (row.doubted ? table.yes : table.no) + " | `" + row.formula + "` | `" +
         row.windows_formula + "` |";
}

// The body rows of a manual's table under its Accuracy heading.
std::vector<std::string> manual_accuracy_rows(const AccuracyTable &table) {
  std::istringstream in(source_file(table.document));
  std::vector<std::string> rows;
  bool inside = false;
  int table_line = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) inside = line == table.heading;
    if (!inside || line.rfind("|", 0) != 0) continue;
    if (++table_line > 2) rows.push_back(line);  // past heading and rule
  }
  return rows;
}

TEST(PinnedBytes, AccuracyTablesOfTheManualsHold) {
  for (const AccuracyRow &row : accuracy_rows) {
    SCOPED_TRACE(row.parameters);
    Scratch s;
    s.write(input_name, accuracy_input(row));
    const Result r = s.run();
    EXPECT_EQ(r.status, 0);
    std::string warnings;
    for (int w = 0; w < row.warnings; ++w) warnings += singular_warning();
    EXPECT_EQ(r.out,
              host_text(warnings) + (row.doubted ? imprecise_line() : ""));
    expect_doubt_is_due(accuracy_input(row), s, row.doubted);
    const std::string formula =
        windows_host() ? row.windows_formula : row.formula;
    const std::string line = host_text(formula_label() + formula + " \n");
    const std::string report = s.read(report_name).value_or("");
    ASSERT_GE(report.size(), 2 * line.size());
    // The x(t) line is the report's seventh, and y = x gives it twice.
    EXPECT_EQ(report.substr(report.size() - 2 * line.size()), line + line);
  }
  for (const AccuracyTable &table : accuracy_tables) {
    std::vector<std::string> rows;
    for (const AccuracyRow &row : accuracy_rows)
      rows.push_back(manual_row(table, row));
    EXPECT_EQ(manual_accuracy_rows(table), rows)
        << table.document
        << ": the Accuracy table and this test must list the same rows";
  }
}

// The lines of a text, each with its line end.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

// The code blocks of a document, each the text between its fences: ``` in
// Markdown, .EX and .EE in the manual page, whose \- is a plain minus.
std::vector<std::string> code_blocks(const std::string &document,
                                     const std::string &open,
                                     const std::string &close) {
  std::vector<std::string> blocks;
  std::optional<std::string> block;
  for (std::string line : lines_of(source_file(document))) {
    line.pop_back();
    if (!block && line.rfind(open, 0) == 0) {
      block.emplace();
    } else if (block && line == close) {
      blocks.push_back(*block);
      block.reset();
    } else if (block) {
      for (size_t at; (at = line.find("\\-")) != std::string::npos;)
        line.erase(at, 1);
      *block += line + "\n";
    }
  }
  return blocks;
}

// The manuals show the bundled example as the pinned run above has it: its
// data; the READMEs the whole report, in UTF-8, and the shape file's first
// three and last two lines; the manual page the report's x(t) line, without
// its final blank.
TEST(PinnedBytes, ManualsShowTheExampleRun) {
  const std::string data = source_file("examples/korvanel.dat");
  const std::string report =
      source_file("tests/runs/example/output_curve.utf8");
  const std::vector<std::string> shape =
      lines_of(source_file("tests/runs/example/output_shape.dat"));
  ASSERT_EQ(shape.size(), static_cast<size_t>(n_points));
  const std::string excerpt = shape[0] + shape[1] + shape[2] + "...\n" +
                              shape[n_points - 2] + shape[n_points - 1];
  const std::string x_line = lines_of(report).at(6);
  const std::string formula = x_line.substr(0, x_line.size() - 2) + "\n";
  struct Shown {
    const char *document, *open, *close;
    std::vector<std::string> blocks;
  };
  const Shown manuals[] = {
      {"README.md", "```", "```", {data, report, excerpt}},
      {"README.ja.md", "```", "```", {data, report, excerpt}},
      {"cubicfit.1", ".EX", ".EE", {data, formula}},
  };
  for (const Shown &m : manuals) {
    SCOPED_TRACE(m.document);
    const std::vector<std::string> blocks =
        code_blocks(m.document, m.open, m.close);
    for (const std::string &shown : m.blocks)
      EXPECT_NE(std::find(blocks.begin(), blocks.end(), shown), blocks.end())
          << "no code block holds\n"
          << shown;
  }
}

}  // namespace
