// cubicfit: reads six samples from korvanel.dat, writes the least-squares
// cubics to output_curve.dat and 21 points of the curve to output_shape.dat.
#include "cubicfit.h"

int main() { return run_files(); }
