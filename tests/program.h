// The end-to-end harness: runs the built program in fresh scratch
// directories and reads back what it left there.
//
// The program under test and the host it was built for come from the
// environment, so the same cases run against the Linux build and against
// the Windows build under an emulator:
//   CUBICFIT_PROGRAM   the executable (default: the Linux build of this tree)
//   CUBICFIT_LAUNCHER  a program that runs it, such as wine (default: none)
//   CUBICFIT_HOST      "windows" for CRLF line ends and the Windows file
//                      semantics; anything else, or unset, for Linux
#ifndef CUBICFIT_TEST_PROGRAM_H
#define CUBICFIT_TEST_PROGRAM_H

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern const char *const input_name;
extern const char *const report_name;
extern const char *const shape_name;

// A build of the program and how to start it.
struct Program {
  std::string launcher;  // empty, or a program that runs it (an emulator)
  std::string path;
  bool windows;  // built for Windows: CRLF line ends, Windows file semantics
};

// The Linux build of this source tree.
Program linux_build();

// The build the environment names, by default linux_build().
const Program &program_under_test();

// True when the program under test is the Windows build.
bool windows_host();

// utf8 converted to `charset` with iconv(3) on the build machine; throws,
// failing the test at once, when it cannot be converted.
std::string encode(const std::string &utf8, const char *charset);

// utf8 converted to CP932 (Shift_JIS), as the program writes its texts.
std::string sjis(const std::string &utf8);

// text with every '\n' replaced by "\r\n".
std::string crlf(const std::string &text);

// text with every '\n' replaced by the host's line end: what the program
// writes for `text` through a text-mode stream.
std::string host_text(const std::string &text);

// A path of the build machine as a Windows program under wine sees it, on
// the drive Z: that wine maps to the root.
std::string windows_path(const std::string &path);

// The console line "<japanese> : <file> \n" in Shift_JIS, with the host's
// line end.
std::string message(const char *japanese, const char *file);

// A fresh directory, removed with everything in it at the end of the test.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch &) = delete;
  Scratch &operator=(const Scratch &) = delete;

  void write(const char *name, const std::string &text) const;
  // The file's bytes, or nothing when there is no regular file of that name
  // (none at all, a directory, or a link to a device).
  std::optional<std::string> read(const char *name) const;
  void make_dir(const char *name) const;
  void link(const char *name, const char *target) const;

  struct Result {
    int status;       // exit status, or -1 when the program did not exit
    std::string out;  // everything it wrote to standard output
  };
  // Runs a program, by default the one under test, in this directory.
  Result run(const std::vector<std::string> &args = {},
             const Program &program = program_under_test()) const;

 private:
  std::filesystem::path dir_;
};

#endif
