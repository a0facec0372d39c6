/*
 * Starts a build of the program in a throwaway folder and hands back its exit status, its standard
 * output and the files it left. The environment is consulted once for which build to run, and the
 * line ends of expected texts follow from that choice. A test typically creates a Scratch, writes
 * the input, calls run, and compares what read returns with texts built by sjis, message and
 * host_text. Scratch::run puts the command line together, and run_once forks, executes and waits
 * for it.
 */
#include "program.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support.h"

namespace fs = std::filesystem;

const char *const input_name = "korvanel.dat";
const char *const report_name = "output_curve.dat";
const char *const shape_name = "output_shape.dat";

namespace {
// A variable set to the empty string counts as unset and gives the fallback.
std::string setting(const char *name, const char *fallback) {
  const char *value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}
}  // namespace

Program linux_build() { return {"", CUBICFIT_EXE, false}; }

const Program &program_under_test() {
  // Built on the first call and kept, so later changes to the environment have no effect.
  static const Program program{setting("CUBICFIT_LAUNCHER", ""),
                               setting("CUBICFIT_PROGRAM", CUBICFIT_EXE),
                               setting("CUBICFIT_HOST", "") == "windows"};
  return program;
}

bool windows_host() { return program_under_test().windows; }

std::string crlf(const std::string &text) {
  std::string s;
  for (char ch : text) {
    if (ch == '\n') s += '\r';
    s += ch;
  }
  return s;
}

std::string host_text(const std::string &text) {
  return windows_host() ? crlf(text) : text;
}

std::string encode(const std::string &utf8, const char *charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("iconv has no converter to ") +
                             charset);
  std::string in = utf8;
  // Four bytes out for each byte in is enough for any of them.
  std::string out(utf8.size() * 4 + 4, '\0');
  char *src = in.data();
  size_t src_left = in.size();
  char *dst = out.data();
  size_t dst_left = out.size();
  const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  // Closed before the result is checked, so that the throw below does not leak the converter.
  iconv_close(cd);
  if (r == static_cast<size_t>(-1))
    throw std::runtime_error("iconv cannot convert to " + std::string(charset) +
                             ": " + utf8);
  // iconv has lowered dst_left by the bytes it wrote: one 3-byte character that becomes 2 bytes in
  // CP932 leaves 14 of the 16, and out shrinks to 2.
  out.resize(out.size() - dst_left);
  return out;
}

std::string sjis(const std::string &utf8) { return encode(utf8, "CP932"); }

std::string windows_path(const std::string &path) {
  std::string s = "Z:";
  for (char ch : path) s += ch == '/' ? '\\' : ch;
  return s;
}

std::string message(const char *japanese, const char *file) {
  return host_text(sjis(japanese) + " : " + file + " \n");
}

Scratch::Scratch() {
  std::string pattern = setting("TMPDIR", "/tmp") + "/cubicfit-test-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
  dir_ = pattern;
}

Scratch::~Scratch() {
  // The overload with an error code does not throw, which a destructor must not do.
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void Scratch::write(const char *name, const std::string &text) const {
  // The temporary stream closes at the end of the statement, so the bytes are on file before a run
  // starts.
  std::ofstream(dir_ / name, std::ios::binary) << text;
}

std::optional<std::string> Scratch::read(const char *name) const {
  if (!fs::is_regular_file(dir_ / name)) return std::nullopt;
  std::ifstream in(dir_ / name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Scratch::make_dir(const char *name) const {
  fs::create_directory(dir_ / name);
}

void Scratch::link(const char *name, const char *target) const {
  fs::create_symlink(target, dir_ / name);
}

namespace {
// Runs argv in dir with standard output into a file.
Scratch::Result run_once(const std::filesystem::path &dir,
                         std::vector<char *> &argv) {
  // A file, not a pipe: an emulator's helper processes may keep a pipe
  // open long after the program has ended.
  std::FILE *out = std::tmpfile();
  if (out == nullptr) {
    ADD_FAILURE() << "tmpfile";
    return {-1, ""};
  }
  // Empties the stdio buffers first, so that the child does not inherit pending output.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The folder changes before the exec, so a relative program path containing a slash is
    // resolved from the scratch folder.
    if (chdir(dir.c_str()) != 0 || dup2(fileno(out), STDOUT_FILENO) < 0)
      _exit(127);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails; _exit skips the test process's exit handlers in the child.
    _exit(127);
  }
  int wstatus = 0;
  if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) ADD_FAILURE() << "fork";
  Scratch::Result r{WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1,
                    contents(out)};
  std::fclose(out);
  return r;
}
}  // namespace

Scratch::Result Scratch::run(const std::vector<std::string> &args,
                             const Program &program) const {
  std::vector<std::string> command;
  if (!program.launcher.empty()) command.push_back(program.launcher);
  command.push_back(program.path);
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char *> argv;
  // These pointers lead into command's strings, so command must be complete by now and outlive the
  // run.
  for (std::string &word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  // With a launcher there are at most three runs, all in the same folder; a failure that printed
  // something is returned at once.
  Result r = run_once(dir_, argv);
  // Now and then (about once in a thousand runs here) wine ends with status
  // 1 without having started the program.  The program itself never fails
  // silently, so such a run is tried again.
  for (int retry = 0;
       retry < 2 && !program.launcher.empty() && r.status != 0 && r.out.empty();
       ++retry) {
    std::fprintf(stderr, "the launcher failed silently; running again\n");
    r = run_once(dir_, argv);
  }
  return r;
}
