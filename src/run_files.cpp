#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "cubicfit.h"
#include "messages.h"
#include "output_files.h"

namespace {
// Writes the one-line failure message for `file` and gives the exit status.
int fail(const char *what, const char *file) {
  std::printf("%s : %s \n", what, file);
  std::fflush(stdout);
  return 1;
}

// The bytes of the file open in f, in memory that the caller frees; null
// with size 0 when it has none (an empty file, a device) or they cannot be
// read in full.
char *whole_file(std::FILE *f, std::size_t &size) {
  const long long length = file_size(f);
  size = 0;
  if (length <= 0 || static_cast<unsigned long long>(length) > SIZE_MAX) {
    return nullptr;
  }
  char *bytes =
      static_cast<char *>(std::malloc(static_cast<std::size_t>(length)));
  std::rewind(f);
  if (bytes == nullptr || std::fread(bytes, 1, static_cast<std::size_t>(length),
                                     f) != static_cast<std::size_t>(length)) {
    std::free(bytes);
    return nullptr;
  }
  size = static_cast<std::size_t>(length);
  return bytes;
}

// Writes bytes to f; false when anything was lost.
bool write_all(std::FILE *f, const char *bytes, std::size_t size) {
  return std::fwrite(bytes, 1, size, f) == size && std::fflush(f) == 0 &&
         std::ferror(f) == 0;
}

// Closes an output stream; false when anything written to it was lost.
bool close_output(std::FILE *f) {
  const bool written = std::ferror(f) == 0;
  return std::fclose(f) == 0 && written;
}

// What became of the two outputs when their held bytes were put in.
struct replaced {
  const char *failed;  // the output that could not be emptied, or null
  bool report_written;
  bool shape_written;
};

// Replaces the contents of both outputs with what the run wrote, or
// neither, under the lock that every run takes for this.  Each is emptied
// by opening it again for writing, which fails where it can be appended to
// but not emptied (append-only; mapped into another program's memory).
// When the shape file cannot be emptied after the report was, the report
// gets its old bytes back.  Both are written in one piece and flushed
// before either is closed, so the lock is held until both are whole.
replaced replace_outputs(std::FILE *fout, const held_output &report,
                         const held_output &shape) {
  lock_outputs(fout);
  std::size_t old_size = 0;
  char *old = whole_file(fout, old_size);
  replaced r = {nullptr, false, false};
  std::FILE *report_out = std::fopen(report_name, "wb");
  if (report_out == nullptr) {
    r.failed = report_name;
  } else {
    std::FILE *shape_out = std::fopen(shape_name, "wb");
    if (shape_out == nullptr) {
      r.failed = shape_name;
      write_all(report_out, old, old_size);
    } else {
      r.report_written = write_all(report_out, report.bytes, report.size);
      r.shape_written = write_all(shape_out, shape.bytes, shape.size);
      r.shape_written = close_output(shape_out) && r.shape_written;
    }
    r.report_written = close_output(report_out) && r.report_written;
  }
  std::free(old);
  return r;
}
}  // namespace

int run_files() {
  // Opened in this order so that a failure leaves the later files
  // untouched.  The outputs are opened for appending, which proves each
  // writable (and makes it where there was none) without changing a byte;
  // they are replaced only once the run has made both.
  std::FILE *fin = std::fopen(input_name, "r");
  if (fin == nullptr) {
    return fail(not_found, input_name);
  }
  std::FILE *fout = std::fopen(report_name, "a+b");
  if (fout == nullptr || same_file(fin, fout)) {
    return fail(not_created, report_name);
  }
  std::FILE *fout1 = std::fopen(shape_name, "ab");
  if (fout1 == nullptr || same_file(fin, fout1) || same_file(fout, fout1)) {
    return fail(not_created, shape_name);
  }
  static held_output report;
  static held_output shape;
  if (!hold(report) || !hold(shape)) {
    return fail(not_created, report_name);
  }

  const bool data_read = fit_files(fin, report.stream, shape.stream);
  std::fclose(fin);
  const bool report_held = release(report);
  const bool shape_held = release(shape);
  const replaced r = replace_outputs(fout, report, shape);
  std::fclose(fout1);
  std::fclose(fout);
  // An output that could not be emptied is named first, as it would have
  // been before the data was read; then unreadable data; then a full disk.
  if (r.failed != nullptr) {
    return fail(not_created, r.failed);
  }
  if (!data_read) {
    return fail(not_readable, input_name);
  }
  if (!(report_held && r.report_written)) {
    return fail(not_created, report_name);
  }
  if (!(shape_held && r.shape_written)) {
    return fail(not_created, shape_name);
  }
  return 0;
}
