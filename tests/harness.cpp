#include "harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support.h"

extern char **environ;

namespace fs = std::filesystem;

namespace program {
#include "messages.h"
}  // namespace program

// The program's file names, from their one home (src/texts.json).
const char *const input_name = program::input_name;
const char *const report_name = program::report_name;
const char *const shape_name = program::shape_name;

namespace {
// What a batch runner leaves in each folder beside the program's files.
constexpr char stdout_name[] = ".stdout";
constexpr char status_name[] = ".status";
constexpr char stderr_name[] = ".stderr";
// Silent failures of a launcher tried again, as below.
constexpr int retries = 2;

std::string setting(const char *name, const char *fallback) {
  const char *value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

std::vector<std::string> words(const std::string &list) {
  std::vector<std::string> w;
  std::istringstream in(list);
  for (std::string word; std::getline(in, word, '|');)
    if (!word.empty()) w.push_back(word);
  return w;
}

int jobs() {
  const int named = std::atoi(setting("CUBICFIT_JOBS", "0").c_str());
  if (named > 0) return named;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// A path of the build machine as a Windows program under wine sees it, on
// the drive Z: that wine maps to the root.
std::string windows_path(const std::string &path) {
  std::string s = "Z:";
  for (char ch : path) s += ch == '/' ? '\\' : ch;
  return s;
}

std::string file_text(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

Program reference_build() {
  return {{}, {}, setting("CUBICFIT_REFERENCE", CUBICFIT_EXE), false};
}

const Program &program_under_test() {
  static const Program program{
      words(setting("CUBICFIT_LAUNCHER", "")),
      words(setting("CUBICFIT_BATCH", "")),
      setting("CUBICFIT_PROGRAM",
              setting("CUBICFIT_REFERENCE", CUBICFIT_EXE).c_str()),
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

namespace {
// text converted from `from` to `to` with iconv(3); throws when it cannot.
std::string convert(const std::string &text, const char *from, const char *to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("iconv has no converter from ") +
                             from + " to " + to);
  std::string in = text;
  // Four bytes out for each byte in is enough for any of them.
  std::string out(text.size() * 4 + 4, '\0');
  char *src = in.data();
  size_t src_left = in.size();
  char *dst = out.data();
  size_t dst_left = out.size();
  const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1))
    throw std::runtime_error(std::string("iconv cannot convert from ") + from +
                             " to " + to + ": " + text);
  out.resize(out.size() - dst_left);
  return out;
}
}  // namespace

std::string encode(const std::string &utf8, const char *charset) {
  return convert(utf8, "UTF-8", charset);
}

std::string readable(const std::string &bytes) {
  try {
    return convert(bytes, "CP932", "UTF-8");
  } catch (const std::runtime_error &) {
    std::string shown;
    for (const unsigned char c : bytes) {
      char hex[8];
      std::snprintf(hex, sizeof hex, c < 0x80 ? "%c" : "\\x%02X", c);
      shown += hex;
    }
    return shown;
  }
}

std::string sjis(const std::string &utf8) { return encode(utf8, "CP932"); }

std::string message(const char *japanese, const char *file) {
  return host_text(sjis(japanese) + " : " + file + " \n");
}

std::string not_unique_line() {
  return host_text(
      sjis("異なるtの値が4つ未満のため、近似式は一つに定まりません。"
           "異なるtを4つ以上与えてください。\n"));
}

std::string imprecise_line() {
  return host_text(
      sjis("丸め誤差のため、出力した数値が正しくない可能性があります。"
           "tから最初の値を引くか、tを0から1の範囲に変換して、"
           "もう一度実行してください。\n"));
}

Scratch::Scratch() {
  std::string pattern = setting("TMPDIR", "/tmp") + "/cubicfit-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
  dir_ = pattern;
}

Scratch::~Scratch() {
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void Scratch::write(const char *name, const std::string &text) const {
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

void Scratch::hard_link(const char *name, const char *target) const {
  fs::create_hard_link(dir_ / target, dir_ / name);
}

void Scratch::make_fifo(const char *name) const {
  if (mkfifo((dir_ / name).c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo";
}

Result Scratch::run(const RunOptions &options, const Program &program) const {
  return run_all({this}, program, options).front();
}

namespace {
// How a command is started, beyond its folder.
struct Start {
  bool own_stderr = true;  // else standard error into dir/.stderr
  int closed = 0;          // a bit for each standard descriptor closed
  long long file_size_limit = 0;
  int out = -1;  // a descriptor to give as standard output, else dir/.stdout
};

// All three standard descriptors closed.
constexpr int all_closed = 0b111;

// Starts `command` in `dir` with standard input from /dev/null and standard
// output into dir/.stdout (or how.out), or all three standard streams
// closed; -1 when it cannot be started.
// posix_spawn, not fork: a large (sanitized) heap costs nothing to start a
// child from.  A file size limit is set by prlimit(1), with SIGXFSZ
// blocked so that a write past it fails as on a full disk.
pid_t start(std::vector<std::string> command, const fs::path &dir,
            const Start &how) {
  if (how.file_size_limit > 0)
    command.insert(
        command.begin(),
        {"prlimit", "--fsize=" + std::to_string(how.file_size_limit), "--"});
  std::vector<char *> argv;
  for (const std::string &word : command)
    argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  const auto closed = [&how](int fd) { return (how.closed >> fd & 1) != 0; };
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (closed(fd)) posix_spawn_file_actions_addclose(&actions, fd);
  if (!closed(STDIN_FILENO))
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                     O_RDONLY, 0);
  if (how.out >= 0)
    posix_spawn_file_actions_adddup2(&actions, how.out, STDOUT_FILENO);
  else if (!closed(STDOUT_FILENO))
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_name,
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!how.own_stderr && !closed(STDERR_FILENO))
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_name,
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (how.file_size_limit > 0) {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGXFSZ);
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  }
  pid_t pid = -1;
  const int failed =
      posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

// Runs each command in its folder, at most jobs() at once; the exit status
// of each, -1 for one that did not exit or could not start.
std::vector<int> run_side_by_side(
    const std::vector<std::vector<std::string>> &commands,
    const std::vector<fs::path> &dirs, const Start &how) {
  std::vector<int> status(commands.size(), -1);
  std::map<pid_t, size_t> running;
  size_t next = 0;
  const size_t at_once = static_cast<size_t>(jobs());
  while (next < commands.size() || !running.empty()) {
    while (next < commands.size() && running.size() < at_once) {
      const pid_t pid = start(commands[next], dirs[next], how);
      if (pid < 0)
        ADD_FAILURE() << "cannot start " << commands[next][0];
      else
        running[pid] = next;
      ++next;
    }
    if (running.empty()) continue;
    int wstatus = 0;
    const pid_t pid = waitpid(-1, &wstatus, 0);
    const auto done = running.find(pid);
    if (done == running.end()) {
      ADD_FAILURE() << "waitpid";
      break;
    }
    status[done->second] = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    running.erase(done);
  }
  return status;
}

// The batch runner's command for a share of the folders.
std::vector<std::string> batch_command(const Program &program,
                                       const RunOptions &options,
                                       const std::vector<fs::path> &dirs) {
  const auto path = [&](const std::string &p) {
    return program.windows ? windows_path(p) : p;
  };
  std::vector<std::string> command = program.batch;
  for (const std::string &arg : options.args) {
    command.push_back("--arg");
    command.push_back(arg);
  }
  if (!options.hold.empty())
    command.insert(command.end(), {"--hold", options.hold});
  if (!options.map.empty())
    command.insert(command.end(), {"--map", options.map});
  if (options.closed) command.push_back("--closed");
  command.push_back(path(program.path));
  for (const fs::path &dir : dirs) command.push_back(path(dir.string()));
  return command;
}

// Runs the folders through the batch runner, the folders shared out among
// jobs() runners started side by side; the exit status of each folder's run,
// -1 where the runner left none.
std::vector<int> run_batches(const Program &program, const RunOptions &options,
                             const std::vector<fs::path> &dirs) {
  const size_t n = dirs.size();
  const size_t shares = std::min(n, static_cast<size_t>(jobs()));
  std::vector<std::vector<std::string>> commands;
  std::vector<fs::path> where;
  for (size_t k = 0; k < shares; ++k) {
    const std::vector<fs::path> share(
        dirs.begin() + static_cast<std::ptrdiff_t>(k * n / shares),
        dirs.begin() + static_cast<std::ptrdiff_t>((k + 1) * n / shares));
    commands.push_back(batch_command(program, options, share));
    where.push_back(share.front());
  }
  // A batch runner's standard error goes to a file, which is shown here:
  // what an emulator leaves running after it (wine's server and services)
  // would hold a pipe open, and whoever reads the pipe would wait for them.
  run_side_by_side(commands, where, Start{false, 0, 0});
  for (const fs::path &dir : where)
    std::fputs(file_text(dir / stderr_name).c_str(), stderr);
  std::vector<int> status;
  for (const fs::path &dir : dirs) {
    const std::string said = file_text(dir / status_name);
    status.push_back(said.empty() ? -1 : std::atoi(said.c_str()));
  }
  return status;
}
}  // namespace

bool can_start_alone() { return program_under_test().batch.empty(); }

Started::Started(const Scratch &s, const Program &program, int closed, int out)
    : pid_(-1) {
  if (!program.batch.empty())
    throw std::runtime_error(
        "a batch runner's program cannot be started alone");
  std::vector<std::string> command = program.launcher;
  command.push_back(program.path);
  pid_ = start(command, s.dir(), Start{true, closed, 0, out});
  if (pid_ < 0) ADD_FAILURE() << "cannot start " << program.path;
}

Started::~Started() {
  if (!ended_ && pid_ > 0) stop(SIGKILL);
}

bool Started::waits_until(const std::function<bool()> &holds) {
  while (true) {
    if (holds()) return true;
    int wstatus = 0;
    if (waitpid(pid_, &wstatus, WNOHANG) == pid_) {
      ended_ = true;
      status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
      return false;
    }
    // Polls the state, every millisecond, until one of the two holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool Started::waits_for_lock(unsigned long inode) {
  // A waiter's line reads "N: -> FLOCK  ADVISORY  WRITE PID MAJ:MIN:INODE
  // 0 EOF"; under an emulator the pid is the emulator's, which is pid_.
  const std::string mine = " " + std::to_string(pid_) + " ";
  const std::string file = ":" + std::to_string(inode) + " ";
  return waits_until([&] {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      if (line.find("->") != std::string::npos &&
          line.find(mine) != std::string::npos &&
          line.find(file) != std::string::npos)
        return true;
    }
    return false;
  });
}

bool Started::waits_in(const std::string &where) {
  const std::string wchan = "/proc/" + std::to_string(pid_) + "/wchan";
  return waits_until([&] { return file_text(wchan) == where; });
}

void Started::stop(int signal) {
  if (ended_) return;
  kill(pid_, signal);
  wait();
}

int Started::wait() {
  if (!ended_) {
    int wstatus = 0;
    waitpid(pid_, &wstatus, 0);
    status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    ended_ = true;
  }
  return status_;
}

std::vector<Result> run_all(const std::vector<const Scratch *> &folders,
                            const Program &program, const RunOptions &options) {
  if (program.batch.empty() && !(options.hold.empty() && options.map.empty()))
    throw std::runtime_error("holding a file needs a batch runner");
  if (!program.batch.empty() && options.file_size_limit > 0)
    throw std::runtime_error("a batch runner's files cannot be limited");
  std::vector<fs::path> dirs;
  for (const Scratch *s : folders) dirs.push_back(s->dir());
  std::vector<int> status(dirs.size(), -1);
  std::vector<size_t> todo(dirs.size());
  for (size_t i = 0; i < todo.size(); ++i) todo[i] = i;
  // Now and then (about once in a thousand runs here) wine ends with status
  // 1, or leaves no status, without having started the program.  The
  // program itself never fails silently, so such a run is made again.
  for (int attempt = 0; attempt <= retries && !todo.empty(); ++attempt) {
    std::vector<fs::path> these;
    for (size_t i : todo) {
      fs::remove(dirs[i] / status_name);
      these.push_back(dirs[i]);
    }
    std::vector<int> got;
    if (program.batch.empty()) {
      std::vector<std::vector<std::string>> commands;
      for (size_t k = 0; k < these.size(); ++k) {
        std::vector<std::string> command = program.launcher;
        command.push_back(program.path);
        command.insert(command.end(), options.args.begin(), options.args.end());
        commands.push_back(command);
      }
      got = run_side_by_side(commands, these,
                             Start{true, options.closed ? all_closed : 0,
                                   options.file_size_limit});
    } else {
      got = run_batches(program, options, these);
    }
    std::vector<size_t> again;
    for (size_t k = 0; k < todo.size(); ++k) {
      const size_t i = todo[k];
      status[i] = got[k];
      const bool foreign = !program.launcher.empty() || !program.batch.empty();
      const bool silent =
          got[k] == -1 || (got[k] != 0 && !options.closed &&
                           file_text(dirs[i] / stdout_name).empty());
      if (foreign && silent && attempt < retries) again.push_back(i);
    }
    if (!again.empty())
      std::fprintf(stderr, "%zu runs failed silently; running them again\n",
                   again.size());
    todo = again;
  }
  // A runner that leaves no status has not run the program there: the
  // test fails even where the program's silence would have passed.
  if (!program.batch.empty())
    for (size_t i = 0; i < dirs.size(); ++i)
      if (status[i] == -1)
        ADD_FAILURE() << "the batch runner left no status in " << dirs[i];
  std::vector<Result> results;
  for (size_t i = 0; i < dirs.size(); ++i)
    results.push_back({status[i], file_text(dirs[i] / stdout_name)});
  return results;
}
