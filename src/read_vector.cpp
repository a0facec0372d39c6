#include "cubicfit.h"
#include "messages.h"

bool read_vector(double (&vec)[n_samples], char name, std::FILE *fin,
                 std::FILE *fout) {
  std::fprintf(fout, vector_heading, name);
  std::fputs("\n", fout);
  bool all_read = true;
  for (double &v : vec) {
    // A failed conversion stores nothing; the echo and the caller then see
    // a defined zero instead of whatever the array held.
    v = 0.0;
    if (std::fscanf(fin, "%lf", &v) != 1) {
      all_read = false;
    }
    std::fprintf(fout, "%5.2f\t", v);
  }
  std::fputs("\n", fout);
  return all_read;
}

void skip_bom(std::FILE *fin) {
  // UTF-8's byte-order mark, which Windows editors put before the text.
  constexpr unsigned char mark[] = {0xEF, 0xBB, 0xBF};
  bool started = false;
  for (const unsigned char byte : mark) {
    const int c = std::getc(fin);
    if (c == byte) {
      started = true;
      continue;
    }
    // Not a mark.  When nothing of one was taken, the byte read goes back
    // as it was.  A mark cut short is unreadable data in any case: its
    // first byte, put back, stops every conversion, just as it would have
    // stopped the first one without this check.
    const int back = started ? mark[0] : c;
    if (back != EOF) {
      std::ungetc(back, fin);
    }
    return;
  }
}

bool read_samples(double (&x)[n_samples], double (&y)[n_samples],
                  double (&t)[n_samples], std::FILE *fin, std::FILE *fout) {
  skip_bom(fin);
  const bool x_read = read_vector(x, 'x', fin, fout);
  const bool y_read = read_vector(y, 'y', fin, fout);
  const bool t_read = read_vector(t, 't', fin, fout);
  return x_read && y_read && t_read;
}
