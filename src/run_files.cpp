#include <cstdio>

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

// An output of the run: its file, open since the start, the bytes the run
// made for it, and as much of its old bytes as putting them back takes.
struct output {
  const char *name;
  output_file file;
  held_output held;
  // The old bytes [0, kept): those the new bytes overwrite, and up to
  // held_size more, so that a file cut by that much can be put back.
  char old[2 * held_size];
  std::size_t kept;
  bool write_undoable;  // kept holds every old byte the new ones overwrite
  bool cut_undoable;    // and every one that the cut to their length takes
  bool cut;             // cut to the new bytes' length by this run
};

// Reads back the old bytes that the replacement may have to put back, and
// no more.
void keep_old(output &o) {
  const long long most =
      static_cast<long long>(o.held.size) + static_cast<long long>(held_size);
  const long long want = o.file.size < most ? o.file.size : most;
  // A write-only file reads as none: its old bytes are not kept.
  o.kept = o.file.regular
               ? read_start(o.file.fd, o.old, static_cast<std::size_t>(want))
               : 0;
  o.write_undoable = o.file.regular && static_cast<long long>(o.kept) == want;
  o.cut_undoable = o.write_undoable && o.file.size == want;
  o.cut = false;
}

// Puts the old bytes of o back where they are all kept (where the run has
// not changed them yet, they are written as they are).
void put_back(const output &o) {
  if (o.write_undoable && (o.cut_undoable || !o.cut)) {
    write_start(o.file.fd, o.old, o.kept);
    set_size(o.file.fd, o.file.size);
  }
}

// How a step of a replacement ended.
enum class outcome { done, not_written, not_emptied };

outcome empty_first(const output &o) {
  return empty_where_shrinking_may_fail(o.file.fd) ? outcome::done
                                                   : outcome::not_emptied;
}

outcome write_new(const output &o) {
  return write_start(o.file.fd, o.held.bytes, o.held.size)
             ? outcome::done
             : outcome::not_written;
}

outcome cut_new(output &o) {
  if (o.file.regular &&
      !set_size(o.file.fd, static_cast<long long>(o.held.size))) {
    return outcome::not_emptied;
  }
  o.cut = true;
  return outcome::done;
}

// The stages of a replacement: every step that can be undone comes before
// any that cannot, so that where one fails, the outputs get their old
// bytes back wherever they are kept.
constexpr int n_stages = 5;

// The step of stage `stage` for o; done where o has none in it.
//   0  empties an output that the new bytes will not shorten, its old
//      bytes all kept (on Windows only, see output_files.h)
//   1  writes the new bytes over the old, where those are kept
//   2  cuts the file to their length, where what it takes is kept
//   3  writes and cuts an output whose old bytes cannot be kept (a pipe,
//      a device, a write-only file)
//   4  cuts the rest, whose tails are too long to keep
outcome take(int stage, output &o) {
  const bool no_longer =
      o.cut_undoable && o.file.size <= static_cast<long long>(o.held.size);
  switch (stage) {
    case 0:
      return no_longer ? empty_first(o) : outcome::done;
    case 1:
      return o.write_undoable ? write_new(o) : outcome::done;
    case 2:
      return o.cut_undoable ? cut_new(o) : outcome::done;
    case 3: {
      if (o.write_undoable) {
        return outcome::done;
      }
      const outcome written = write_new(o);
      return written == outcome::done ? cut_new(o) : written;
    }
    default:
      return o.write_undoable && !o.cut_undoable ? cut_new(o) : outcome::done;
  }
}

// What became of the replacement: the output a step failed on, or null.
struct replaced {
  const char *failed;
  outcome how;
};

// Replaces the contents of both outputs with what the run made for them,
// through the files opened at the start, under the lock that every run
// takes for this; the old bytes of both are kept where a step fails.
replaced replace_outputs(output (&outputs)[2]) {
  lock_outputs(outputs[0].file.fd);
  for (output &o : outputs) {
    keep_old(o);
  }
  for (int stage = 0; stage < n_stages; ++stage) {
    for (output &o : outputs) {
      const outcome got = take(stage, o);
      if (got != outcome::done) {
        for (const output &p : outputs) {
          put_back(p);
        }
        return {o.name, got};
      }
    }
  }
  return {nullptr, outcome::done};
}
}  // namespace

int run_files() {
  keep_standard_streams();
  // Opened in this order so that a failure leaves the later files
  // untouched.  Each output is opened once, without a byte changed (and
  // made where there was none), checked against the input and the other,
  // and replaced through that open file only once the run has made both.
  std::FILE *fin = std::fopen(input_name, "r");
  if (fin == nullptr) {
    return fail(not_found, input_name);
  }
  static output outputs[2];
  output &report = outputs[0];
  output &shape = outputs[1];
  report.name = report_name;
  shape.name = shape_name;
  report.file = open_output(report_name);
  if (report.file.fd < 0 || same_file(fileno(fin), report.file.fd)) {
    return fail(not_created, report_name);
  }
  shape.file = open_output(shape_name);
  if (shape.file.fd < 0 || same_file(fileno(fin), shape.file.fd) ||
      same_file(report.file.fd, shape.file.fd)) {
    return fail(not_created, shape_name);
  }
  if (!hold(report.held) || !hold(shape.held)) {
    return fail(not_created, report_name);
  }

  const bool data_read = fit_files(fin, report.held.stream, shape.held.stream);
  std::fclose(fin);
  const bool report_held = release(report.held);
  const bool shape_held = release(shape.held);
  const replaced r = report_held && shape_held
                         ? replace_outputs(outputs)
                         : replaced{report_held ? shape_name : report_name,
                                    outcome::not_written};
  close_output(shape.file.fd);
  close_output(report.file.fd);
  // An output that could not be emptied is named first, as it would have
  // been before the data was read; then unreadable data; then a full disk.
  if (r.how == outcome::not_emptied) {
    return fail(not_created, r.failed);
  }
  if (!data_read) {
    return fail(not_readable, input_name);
  }
  if (r.failed != nullptr) {
    return fail(not_created, r.failed);
  }
  return 0;
}
