// The end-to-end harness: runs a build of the program in fresh scratch
// folders, many side by side, and reads back what it left there.  Every
// build's end-to-end suite and the builds' comparison run through it.
//
// The program under test and how to start it come from the environment,
// so the same cases run against every build:
//   CUBICFIT_REFERENCE the reference build, which every other is compared
//                      with (default: the Linux build of the harness's tree)
//   CUBICFIT_PROGRAM   the executable (default: the reference build)
//   CUBICFIT_LAUNCHER  words, separated by '|', put before the program for
//                      each run, such as an emulator (default: none)
//   CUBICFIT_BATCH     words, separated by '|', of a runner that takes many
//                      folders in one start (default: none); see below
//   CUBICFIT_HOST      "windows" for CRLF line ends, Windows paths and
//                      file semantics; anything else, or unset, for Linux
//   CUBICFIT_BUILD     the name of the build under test (compare_builds)
//   CUBICFIT_JOBS      runs at once (default: the number of processors)
//
// A batch runner is called as
//   RUNNER [--arg WORD]... [--hold FILE | --map FILE] [--closed]
//          [--stall FILE]... PROGRAM DIR...
// and runs PROGRAM (with the WORDs as its arguments) once in each DIR, in
// turn, writing its standard output to DIR/.stdout and its exit status, in
// decimal, to DIR/.status; --hold keeps DIR/FILE open without sharing and
// --map keeps it mapped into memory while the program runs; --closed
// starts it with no standard input, output or error at all; --stall gives
// it a standard output that nobody reads until its first byte comes, and
// then writes to DIR/.held each FILE still open in the program (one that
// cannot be opened without sharing), one a line.  A folder the
// runner leaves no status in fails the test that ran it.
#ifndef CUBICFIT_TEST_HARNESS_H
#define CUBICFIT_TEST_HARNESS_H

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern const char *const input_name;
extern const char *const report_name;
extern const char *const shape_name;
// The file of a run's folder that its standard output goes to; a test may
// make it a named pipe before it starts a run alone (Started).
extern const char *const stdout_name;

// A build of the program and how to start it.
struct Program {
  std::vector<std::string> launcher;  // put before path for each run
  std::vector<std::string> batch;     // or: a batch runner, as above
  std::string path;
  bool windows;  // built for Windows: CRLF line ends, Windows file semantics
};

// The build every other is compared with: the Linux build of the harness's
// own tree, or the one CUBICFIT_REFERENCE names.
Program reference_build();

// The build the environment names, by default reference_build().
const Program &program_under_test();

// True when the program under test is the Windows build.
bool windows_host();

// utf8 converted to `charset` with iconv(3) on the build machine; throws,
// failing the test at once, when it cannot be converted.
std::string encode(const std::string &utf8, const char *charset);

// The program's Shift_JIS text as UTF-8, to be shown; bytes that are not
// Shift_JIS as \xNN escapes.
std::string readable(const std::string &bytes);

// utf8 converted to CP932 (Shift_JIS), as the program writes its texts.
std::string sjis(const std::string &utf8);

// text with every '\n' replaced by "\r\n".
std::string crlf(const std::string &text);

// text with every '\n' replaced by the host's line end: what the program
// writes for `text` through a text-mode stream.
std::string host_text(const std::string &text);

// The console line "<japanese> : <file> \n" in Shift_JIS, with the host's
// line end.
std::string message(const char *japanese, const char *file);

// The console lines of a run whose fit is not unique, and of one whose
// printed numbers may be wrong, in Shift_JIS with the host's line end.
std::string not_unique_line();
std::string imprecise_line();

// What one run leaves behind.
struct Result {
  int status;       // exit status, or -1 when the program did not exit
  std::string out;  // everything it wrote to standard output
};

// How a run is made, beyond the folder it runs in.
struct RunOptions {
  std::vector<std::string> args;  // the program's arguments
  std::string hold;  // a file of the folder held open without sharing
  std::string map;   // a file of the folder mapped into memory
  // Standard input, output and error closed, not opened, as
  // `<&- >&- 2>&-` leaves them (Result::out is then empty).
  bool closed = false;
  // Files may grow to this many bytes and no more, as on a full disk
  // (RLIMIT_FSIZE, SIGXFSZ blocked): 0 for no limit.  Not for a batch
  // runner, whose emulator would be limited too.
  long long file_size_limit = 0;
  // Files of the folder to look at when the run's first byte of standard
  // output comes, which waits there to be read (a batch runner's --stall).
  std::vector<std::string> stall = {};
};

// A fresh directory, removed with everything in it at the end of the test.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch &) = delete;
  Scratch &operator=(const Scratch &) = delete;

  const std::filesystem::path &dir() const { return dir_; }
  void write(const char *name, const std::string &text) const;
  // The file's bytes, or nothing when there is no regular file of that name
  // (none at all, a directory, or a link to a device).
  std::optional<std::string> read(const char *name) const;
  void make_dir(const char *name) const;
  // A symbolic link `name` to `target` (a path, or a name in the folder).
  void link(const char *name, const char *target) const;
  // A second name for the folder's file `target`.
  void hard_link(const char *name, const char *target) const;
  // A named pipe.
  void make_fifo(const char *name) const;

  // Runs a program, by default the one under test, in this directory.
  Result run(const RunOptions &options = {},
             const Program &program = program_under_test()) const;

 private:
  std::filesystem::path dir_;
};

// A run of the program under test started in the background, for a test
// that stops it on the way; only a build started on its own, or through a
// launcher such as qemu, can be (not one behind a batch runner).
class Started {
 public:
  // closed: a bit for each of the standard descriptors 0, 1 and 2 that
  // the run starts with closed.
  explicit Started(const Scratch &s,
                   const Program &program = program_under_test(),
                   int closed = 0);
  int pid() const { return pid_; }
  ~Started();  // kills the run if it is still going
  Started(const Started &) = delete;
  Started &operator=(const Started &) = delete;
  // True once the run waits for the lock on the file `inode`, as
  // /proc/locks shows; false when it has ended instead.
  bool waits_for_lock(unsigned long inode);
  // True once the run waits in a kernel function whose name holds `where`,
  // as /proc/PID/wchan names it (wait_for_partner: opening a named pipe
  // that has no reader, or no writer; pipe_write, anon_pipe_write on newer
  // kernels: writing into a full pipe); false when it has ended instead.
  bool waits_in(const std::string &where);
  // True once `holds` does; false when the run has ended first.
  bool waits_until(const std::function<bool()> &holds);
  // Sends the signal and waits for the run to end.
  void stop(int signal);
  // Waits for the run to end; its exit status, -1 for a signal.
  int wait();

 private:
  int pid_;
  int status_ = -1;
  bool ended_ = false;
};

// True when the program under test can be started on its own (Started).
bool can_start_alone();

// Runs the program once in each of the folders, as many at once as there
// are jobs; the results in the folders' order.
std::vector<Result> run_all(const std::vector<const Scratch *> &folders,
                            const Program &program,
                            const RunOptions &options = {});

#endif
