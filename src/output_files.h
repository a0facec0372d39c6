// What the driver needs of the file system beyond stdio, on Linux, Windows
// and the page's emscripten alike: the run's output held in memory until
// both files can be replaced, whether two open files are one, and a lock
// that lets one run at a time replace its outputs.
#ifndef CUBICFIT_OUTPUT_FILES_H
#define CUBICFIT_OUTPUT_FILES_H

#include <cstddef>
#include <cstdio>

// Bytes one output of a run can take, line ends as written included: the
// shape file at most 21 lines of two 313-character numbers (the widest
// "%lf" of a double), the report less; a quarter of it is room to spare.
constexpr std::size_t held_size = 1 << 15;

// An output of the run, written in text mode into memory, not to its file.
struct held_output {
  std::FILE *stream;      // what the routines write to; null once released
  char bytes[held_size];  // after release: what they wrote, as the file
  std::size_t size;       //   would hold it (CRLF line ends on Windows)
  int pipe_end;           // Windows: the read end of the pipe behind it
};

// Opens h.stream, an empty text-mode stream into memory.
//   h  out  ready to be written; false when no stream could be had
bool hold(held_output &h);

// Closes h.stream and gives its bytes.
//   h  in/out  h.bytes[0, h.size) what was written
// False when a write was lost (more than held_size bytes).
bool release(held_output &h);

// True when the open streams a and b are one file: the same device and
// inode, or on Windows the same volume and file index (a hard or symbolic
// link, or the same name).
//   a, b  in  open streams
bool same_file(std::FILE *a, std::FILE *b);

// The size of the file open in f in bytes: 0 for a device or a pipe, whose
// bytes are not kept.
//   f  in  an open stream
long long file_size(std::FILE *f);

// Waits until this process holds the exclusive lock of the file open in f,
// which every run takes before it replaces its outputs; it is let go when
// f is closed, or the process ends.  The lock covers a byte far past the
// end of any output, so on Windows, where locks bind every handle, it
// keeps no reader or writer out.
//   f  in  an output, open for writing
void lock_outputs(std::FILE *f);

#endif
