// cubicfit: least-squares fit of a parametric cubic (x(t), y(t)) to six
// samples, and the routines that read the samples, solve the normal
// equations and sample the fitted curve.
//
// Every routine works on fixed-size arrays of doubles passed by reference
// and on stdio streams opened by the caller.
#ifndef CUBICFIT_H
#define CUBICFIT_H

#include <cmath>
#include <cstdio>

// Samples per data set.
constexpr int n_samples = 6;
// Unknowns of a cubic c0 + c1 t + c2 t^2 + c3 t^3.
constexpr int n_coef = 4;
// Points of the sampled curve in the shape file.
constexpr int n_points = 21;

// Coefficients of the fitted x(t) and y(t), element k multiplying t^k.
// Filled by fit_xy; zero until then.
extern double coef_x[n_coef];
extern double coef_y[n_coef];

// Reads n_samples numbers with "%lf" from fin into vec and echoes them to
// fout as a heading line naming the vector by `name` and a line of
// "%5.2f\t" fields.  An element whose conversion fails is set to 0.0 and
// the next conversion starts where that one stopped.
//   vec   out     the values read
//   name  in      the letter in the heading
//   fin   in/out  consumed up to the last number read
//   fout  in/out  two lines appended
// Returns true when all n_samples conversions succeeded.
bool read_vector(double (&vec)[n_samples], char name, std::FILE *fin,
                 std::FILE *fout);

// Skips a UTF-8 byte-order mark (EF BB BF) at the current position of
// fin, which is the start of the file.  Anything else is left to be read:
// when the bytes are not a whole mark, the next conversion stops where it
// would have stopped without this call.
//   fin  in/out  past the mark, if there was one
void skip_bom(std::FILE *fin);

// Skips a byte-order mark at the start of fin, then reads the x, y and t
// sample vectors from it with read_vector, echoing them to fout.  All
// three are read and echoed even after a failure, so that the echo shows
// everything that could be read.
//   x, y, t  out     the values read, 0.0 where a conversion failed
//   fin      in/out  the sample data, from its start
//   fout     in/out  six lines appended
// Returns true when all 3 * n_samples numbers were read.
bool read_samples(double (&x)[n_samples], double (&y)[n_samples],
                  double (&t)[n_samples], std::FILE *fin, std::FILE *fout);

// Solves A x = b for the leading n-by-n block of a by Gaussian elimination
// with partial pivoting and back substitution.  Writes a warning to stdout
// for each of the first n-1 pivots whose magnitude is below 2^-50, and goes
// on regardless.
//   a  in/out  system matrix, rows of width n_coef; destroyed: the upper
//              triangle holds the eliminated system, the lower is stale
//   b  in/out  right-hand side (n elements) on entry, solution on return
//   n  in      order of the system, 1 <= n <= n_coef
void gauss(double (&a)[n_coef][n_coef], double (&b)[n_coef], int n);

// Fits c0 + c1 t + c2 t^2 + c3 t^3 to the samples (t[i], v[i]) by least
// squares through the normal equations, and appends the polynomial to fout
// as a formula line.
//   t     in      parameter values
//   v     in      sample values of the coordinate being fitted
//   c     out     c[k] is the coefficient of t^k
//   fout  in/out  one line appended
void lsq_fit(const double (&t)[n_samples], const double (&v)[n_samples],
             double (&c)[n_coef], std::FILE *fout);

// Writes the formula line of the cubic with coefficients c to fout: the
// label, the terms from t^3 down to t^0, and a line end.  c[3] carries its
// own sign; every lower term is "+ |c[k]|" when c[k] > 0 and "- |c[k]|"
// otherwise (zero and not-a-number included).  A not-a-number is written
// without a sign.
//   c     in      coefficients, c[k] of t^k
//   fout  in/out  one line appended
void write_formula(const double (&c)[n_coef], std::FILE *fout);

// v, or v without its sign when v is not a number.  Which operand's NaN an
// operation passes on, and with which sign, is up to the processor and the
// compiler's order of operations; printed through this, every computed NaN
// is written "nan" on every build.
//   v  in  a computed value about to be printed
inline double unsigned_nan(double v) {
  return std::isnan(v) ? std::fabs(v) : v;
}

// Fits x against t into coef_x, then y against t into coef_y, appending
// the two formula lines to fout in that order.
//   x, y, t  in      the sample vectors
//   fout     in/out  two lines appended
void fit_xy(const double (&x)[n_samples], const double (&y)[n_samples],
            const double (&t)[n_samples], std::FILE *fout);

// The parameter values of the shape file: s[k] is the sum of k + 1 steps
// of 0.05, accumulated by repeated addition (0.05, 0.10, ..., 1.05).
//   s  out  the n_points parameter values
void shape_parameters(double (&s)[n_points]);

// v[k] = c0 + c1 s + c2 s^2 + c3 s^3 at s = s[k], the powers formed as
// running products and the terms added in increasing order of power.
//   c  in   coefficients, element k of t^k
//   s  in   parameter values
//   v  out  the cubic's values there
void sample_cubic(const double (&c)[n_coef], const double (&s)[n_points],
                  double (&v)[n_points]);

// Evaluates x(s) and y(s) with coefficients cx and cy with sample_cubic at
// the shape_parameters and writes one "%lf\t%lf\n" line per point to
// fout1, a not-a-number without a sign.
//   cx, cy  in      coefficients, element k of t^k
//   fout1   in/out  n_points lines appended
void write_shape(const double (&cx)[n_coef], const double (&cy)[n_coef],
                 std::FILE *fout1);

// Why the numbers a run printed may not be those of the least-squares fit.
enum class fit_doubt {
  none,        // every printed number is within a unit of the true fit's
  not_unique,  // fewer than n_coef distinct t: no cubic is determined
  imprecise,   // some printed number is more than a unit off
};

// Judges the fit that the normal equations gave, cx and cy, against the
// least-squares cubics of the same samples computed by a stable method
// (Householder QR of the powers of t centred and scaled onto [-1, 1],
// expanded back into powers of t).  Each of the eight coefficients, as the
// report prints them, and each of the shape file's 42 values must lie
// within one unit of the stable fit's, a unit being the last printed
// decimal (0.01 in the report, 10^-6 in the shape file) or 10^-14 of the
// value, whichever is larger.  IEEE double arithmetic in a fixed order:
// every build judges alike.
//   x, y, t  in  the samples as read
//   cx, cy   in  the coefficients the report and the shape file show
// Returns not_unique when fewer than n_coef of the t differ, imprecise
// when a printed number is off (a NaN or infinity included), else none.
fit_doubt doubt_fit(const double (&x)[n_samples], const double (&y)[n_samples],
                    const double (&t)[n_samples], const double (&cx)[n_coef],
                    const double (&cy)[n_coef]);

// Writes the console line that says what is wrong with the printed numbers
// and what to do, nothing for fit_doubt::none.
//   doubt  in  the judgement of doubt_fit
void warn_doubt(fit_doubt doubt);

// Reads the samples from fin with read_samples, echoing them to fout; when
// all numbers were read, fits both coordinates (formula lines to fout),
// writes the sampled curve to fout1, and warns on stdout when doubt_fit
// doubts what was printed.  When any number could not be read, nothing
// follows the echo and fout1 is left as it was.
//   fin    in/out  the sample data
//   fout   in/out  the report
//   fout1  in/out  the shape points
// Returns true when all the sample data was read.
bool fit_files(std::FILE *fin, std::FILE *fout, std::FILE *fout1);

// The whole run in the current folder: reads korvanel.dat with fit_files
// into output_curve.dat and output_shape.dat, and replaces both files'
// contents with what it made only once the data has been read and both
// fits computed, and then both or neither.  Writes each failure's message
// to stdout.
// Returns the exit status: 0 after a complete run, 1 after a failure.
int run_files();

#endif
