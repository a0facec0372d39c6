// What the driver needs of the file system beyond stdio, on Linux, Windows
// and the page's emscripten alike: the run's output held in memory until
// both files can be replaced, the outputs opened once and written through
// the descriptors so opened, whether two open files are one, and a lock
// that lets one run at a time replace its outputs.
#ifndef CUBICFIT_OUTPUT_FILES_H
#define CUBICFIT_OUTPUT_FILES_H

#include <cstddef>
#include <cstdio>

#include "cubicfit.h"

// The widest "%lf" of a double: a sign, the 309 digits of the largest, a
// point and six decimals.
constexpr std::size_t widest_number = 1 + 309 + 1 + 6;
// Bytes one output of a run can take, line ends as written included: the
// shape file at most n_points lines of two widest numbers, a tab and CRLF;
// the report (three echo lines of six numbers, two formula lines of four)
// less; a quarter of it is room to spare.
constexpr std::size_t held_size =
    n_points * (2 * widest_number + 3) + n_points * (2 * widest_number + 3) / 4;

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

// Opens the null device onto each of the standard descriptors 0, 1 and 2
// that is closed, so that no file the run opens becomes one of them and
// the messages, written to standard output, never land in it (Windows'
// C runtime keeps them itself).
void keep_standard_streams();

// An output file, open for the length of the run.
struct output_file {
  int fd;          // its descriptor; -1 when it could not be opened
  bool regular;    // a regular file, whose old bytes may be read back
  long long size;  // its size when opened; 0 unless regular
};

// Opens the file `name` for writing without changing a byte of it, and
// creates it where there is none, as an empty file.  A regular file is
// opened for reading too, where that is allowed (a write-only file is
// not, and read_start then reads none of it); anything else (a named pipe,
// a device) is opened for writing only, as the specified open does, so a
// pipe's open waits for a reader.  A file that can be appended to but not
// overwritten (append-only) cannot be opened.
//   name  in  the file's name
// Returns the open file; fd is -1 on failure.
output_file open_output(const char *name);

// True when the open descriptors a and b are one file: the same device and
// inode, or on Windows the same volume and file index (a hard or symbolic
// link, or the same name).
//   a, b  in  open descriptors
bool same_file(int a, int b);

// Reads the first `size` bytes of the regular file just opened as fd (read
// from nothing else before) into bytes.
// Returns how many it read: fewer at its end or after an error.
std::size_t read_start(int fd, char *bytes, std::size_t size);

// Writes bytes[0, size) at the start of the regular file open as fd, or
// into the pipe or device open as fd.
// False when any of them was not written (a full disk).
bool write_start(int fd, const char *bytes, std::size_t size);

// Makes the regular file open as fd `size` bytes long, cutting it or
// filling it out with zero bytes.
// False when it cannot (on Windows, mapped into another program's memory).
bool set_size(int fd, long long size);

// Empties the regular file open as fd where the system lets a file grow
// that it will not let shrink, so that it refuses here, before a byte is
// written, as the specified open would (Windows: a file mapped into
// another program's memory); elsewhere it does nothing, a regular file
// open for writing being one that can be cut.  The caller holds its bytes.
// False when it cannot be emptied.
bool empty_where_shrinking_may_fail(int fd);

// Waits until this process holds the exclusive lock of the file open as
// fd, which every run takes before it replaces its outputs; it is let go
// when fd is closed, or the process ends.
//   fd  in  the report, open for writing
void lock_outputs(int fd);

// Closes the descriptor fd, if it is open (not -1).
void close_output(int fd);

#endif
