// The program's word on whether its printed numbers can be trusted,
// against the exact least-squares fit: rational arithmetic (GMP) on the
// doubles the samples are read as, evaluated at the shape file's own
// parameter values.  A run must warn when a printed number is 2 or more
// units from the exact value (a unit being its last printed decimal, or
// 10^-14 of the value where that is larger), and must stay quiet when every
// printed number is the exact value correctly rounded.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exact_fit.h"
#include "harness.h"
#include "support.h"

namespace {

enum class Said { nothing, not_unique, imprecise };

const char *const example_x = "0.00 1.10 2.30 3.20 4.10 5.00";
const char *const example_y = "0.00 1.60 2.10 1.90 2.30 3.40";

struct TrustCase {
  const char *name;
  const char *t;  // the parameter values
  Said want;
  const char *x = example_x;
  const char *y = example_y;
};

// Near 10^292, six alternating values; 2^997 t for t = 1 ... 6, each
// written with the fewest digits that read as it.
const char *const alternating_1e292 = "1e292 -1e292 1e292 -1e292 1e292 -1e292";
const char *const line_2p997 =
    "1.3393857589828342e+300 2.6787715179656683e+300 "
    "4.0181572769485025e+300 5.357543035931337e+300 "
    "6.696928794914171e+300 8.036314553897005e+300";

const TrustCase trust_cases[] = {
    {"years", "2000 2001 2002 2003 2004 2005", Said::imprecise},
    {"seconds of an hour", "3600 3612 3624 3636 3648 3660", Said::imprecise},
    {"time stamps",
     "1700000000 1700000001 1700000002 1700000003 1700000004 "
     "1700000005",
     Said::imprecise},
    {"t = 20 ... 25", "20 21 22 23 24 25", Said::imprecise},
    {"t = 100 ... 105", "100 101 102 103 104 105", Said::imprecise},
    {"t = 1000 ... 1005", "1000 1001 1002 1003 1004 1005", Said::imprecise},
    {"crowded t", "0.500 0.501 0.502 0.503 0.504 0.505", Said::imprecise},
    {"nearly equal t", "0 0 0.5 0.5 1 1.0000000000000002", Said::imprecise},
    {"three distinct t", "0 0 0.5 0.5 1 1", Said::not_unique},
    {"two distinct t, three times each", "0 0 0 1 1 1", Said::not_unique},
    {"three distinct t, not side by side", "0 0.5 1 0 0.5 1", Said::not_unique},
    // The exact coefficients lie beyond the largest double, and the stable
    // fit's correction overflows to infinity.
    {"values near 10^292, crowded t",
     "3 3.000001 3.000002 3.000003 3.000004 3.000005", Said::imprecise,
     alternating_1e292, alternating_1e292},
    // The fit is exact, though splitting such values into halves for an
    // exact product overflows the plain way.
    {"a line above 1.34e300", "1 2 3 4 5 6", Said::nothing, line_2p997,
     line_2p997},
    {"the example's t", "0.0 0.2 0.4 0.6 0.8 1.0", Said::nothing},
    {"t spread unevenly over [0, 1]", "0 0.1 0.35 0.5 0.8 1", Said::nothing},
    {"t over [0, 100]", "0 20 40 60 80 100", Said::nothing},
    {"t over [0, 1000]", "0 200 400 600 800 1000", Said::nothing},
    {"t over [-3, 8]", "-3 -0.8 1.4 3.6 5.8 8", Said::nothing},
};

TEST(Program, SaysWhenThePrintedNumbersCannotBeTrusted) {
  const std::string not_unique = not_unique_line();
  const std::string imprecise = imprecise_line();
  std::vector<std::unique_ptr<Scratch>> dirs;
  std::vector<const Scratch *> folders;
  const auto input = [](const TrustCase &k) {
    return std::string(k.x) + "\n" + k.y + "\n" + k.t + "\n";
  };
  for (const TrustCase &k : trust_cases) {
    dirs.push_back(std::make_unique<Scratch>());
    dirs.back()->write(input_name, input(k));
    folders.push_back(dirs.back().get());
  }
  const std::vector<Result> results = run_all(folders, program_under_test());
  for (size_t i = 0; i < folders.size(); ++i) {
    const TrustCase &k = trust_cases[i];
    SCOPED_TRACE(k.name);
    const Result &r = results[i];
    EXPECT_EQ(r.status, 0);
    // The singular-matrix warnings may come first; the judgement is last.
    const std::string said = k.want == Said::not_unique  ? not_unique
                             : k.want == Said::imprecise ? imprecise
                                                         : "";
    EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), said.size())),
              said);
    EXPECT_EQ(count(r.out, not_unique) + count(r.out, imprecise),
              k.want == Said::nothing ? 0 : 1);
    const std::optional<double> worst =
        worst_printed(input(k), folders[i]->read(report_name).value_or(""),
                      folders[i]->read(shape_name).value_or(""));
    // The table's word must be the one the rule asks for.
    if (!worst) {
      EXPECT_EQ(k.want, Said::not_unique) << "the exact fit is not unique";
    } else if (k.want == Said::imprecise) {
      EXPECT_GE(*worst, 2) << "no printed number is 2 units off";
    } else {
      EXPECT_LE(*worst, 0.5) << "a printed number is not the exact one rounded";
    }
  }
}

}  // namespace
