#include "cubicfit.h"

bool read_vector(double (&vec)[n_samples], char name, std::FILE *fin,
                 std::FILE *fout) {
  // "ベクトル%cは次の通りです\n" in Shift_JIS
  std::fprintf(fout,
               "\x83\x78\x83\x4e\x83\x67\x83\x8b%c"
               "\x82\xcd\x8e\x9f\x82\xcc\x92\xca\x82\xe8\x82\xc5\x82\xb7\n",
               name);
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
