// The exact least-squares fit of a run's samples, in rational arithmetic
// (GMP) on the doubles they are read as, against what the run printed.
#ifndef CUBICFIT_TEST_EXACT_FIT_H
#define CUBICFIT_TEST_EXACT_FIT_H

#include <optional>
#include <string>

// The largest distance of a number printed in `report` (its two formula
// lines) or `shape` from the exact fit's value at the same place, in units:
// a unit is the number's last printed decimal or 10^-14 of the exact
// value, whichever is larger; a number printed as nan or inf is 1e300
// units off.  `input` is the data file; its first 18 numbers are the
// samples.  Nothing when the exact fit is not unique.
std::optional<double> worst_printed(const std::string &input,
                                    const std::string &report,
                                    const std::string &shape);

#endif
