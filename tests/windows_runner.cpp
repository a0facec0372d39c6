// The end-to-end harness's batch runner for the Windows build: one start
// of wine runs the program in many folders.
//   windows_runner [--arg WORD]... [--hold FILE | --map FILE] [--closed]
//                  [--stall FILE]... PROGRAM DIR...
// For each DIR in turn it runs PROGRAM there, its standard output into
// DIR\.stdout, and writes the exit status to DIR\.status.  --hold keeps
// DIR\FILE open with no sharing at all while the program runs, as Excel
// holds a workbook's file; --map keeps it mapped into memory, as a viewer
// that maps the file does, so that it can be appended to but not emptied;
// --closed starts it with no standard input, output or error; --stall
// gives it a pipe for its standard output that holds one byte and is read
// once that byte comes, so that the program's first write waits, and then
// writes to DIR\.held each FILE that a handle holds open (one that cannot
// be opened without sharing), one a line, before it reads the rest.
// Exits with 0, or 2 for a usage error; a folder whose program could not
// be started gets no .status.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A handle that keeps a file busy for the length of one run.
struct Busy {
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
  void *view = nullptr;
  ~Busy() {
    if (view != nullptr) UnmapViewOfFile(view);
    if (mapping != nullptr) CloseHandle(mapping);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

bool hold(Busy &busy, const std::string &path) {
  busy.file =
      CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return busy.file != INVALID_HANDLE_VALUE;
}

bool map(Busy &busy, const std::string &path) {
  busy.file =
      CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (busy.file == INVALID_HANDLE_VALUE) return false;
  busy.mapping =
      CreateFileMappingA(busy.file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  if (busy.mapping == nullptr) return false;
  busy.view = MapViewOfFile(busy.mapping, FILE_MAP_WRITE, 0, 0, 0);
  return busy.view != nullptr;
}

// The names of the files of dir that a handle holds open, one a line.
std::string held_files(const std::string &dir,
                       const std::vector<std::string> &names) {
  std::string held;
  for (const std::string &name : names) {
    const HANDLE file =
        CreateFileA((dir + "\\" + name).c_str(), GENERIC_READ, 0, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
      CloseHandle(file);
    else if (GetLastError() == ERROR_SHARING_VIOLATION)
      held += name + "\n";
  }
  return held;
}

bool write_file(const std::string &path, const std::string &bytes) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// Reads the program's standard output from the pipe `from` as --stall
// says, into dir\.stdout.
void read_stalled(const std::string &dir, HANDLE from,
                  const std::vector<std::string> &stalled) {
  std::string got;
  char chunk[4096];
  DWORD n = 0;
  if (ReadFile(from, chunk, 1, &n, nullptr) && n == 1) {
    got.append(chunk, 1);
    write_file(dir + "\\.held", held_files(dir, stalled));
  }
  while (ReadFile(from, chunk, sizeof chunk, &n, nullptr) && n > 0)
    got.append(chunk, n);
  write_file(dir + "\\.stdout", got);
}

// The command line of PROGRAM with its arguments, each quoted.
std::string command_line(const std::string &program,
                         const std::vector<std::string> &args) {
  std::string line = "\"" + program + "\"";
  for (const std::string &arg : args) line += " \"" + arg + "\"";
  return line;
}

// Runs the command in dir, with no standard handles when `closed`, its
// standard output stalled as --stall says when `stalled` names files;
// false when it could not be started.
bool run_in(const std::string &dir, std::string command, bool closed,
            const std::vector<std::string> &stalled, DWORD &status) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE pipe = nullptr;
  HANDLE out = INVALID_HANDLE_VALUE;
  if (stalled.empty()) {
    out = CreateFileA((dir + "\\.stdout").c_str(), GENERIC_WRITE, 0, &inherit,
                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  } else if (CreatePipe(&pipe, &out, &inherit, 1) == 0) {
    return false;
  } else if (SetHandleInformation(pipe, HANDLE_FLAG_INHERIT, 0) == 0) {
    CloseHandle(pipe);
    CloseHandle(out);
    return false;
  }
  if (out == INVALID_HANDLE_VALUE) return false;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  if (closed) {
    startup.hStdInput = nullptr;
    startup.hStdOutput = nullptr;
    startup.hStdError = nullptr;
  }
  PROCESS_INFORMATION child{};
  const bool started =
      CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                     nullptr, dir.c_str(), &startup, &child) != 0;
  CloseHandle(out);
  if (pipe != nullptr) {
    if (started) read_stalled(dir, pipe, stalled);
    CloseHandle(pipe);
  }
  if (!started) return false;
  WaitForSingleObject(child.hProcess, INFINITE);
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> args;
  std::string held;
  std::string mapped;
  bool closed = false;
  std::vector<std::string> stalled;
  int i = 1;
  for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    const std::string option = argv[i];
    if (option == "--closed") {
      closed = true;
      --i;  // takes no word
    } else if (option == "--arg") {
      args.push_back(argv[i + 1]);
    } else if (option == "--hold") {
      held = argv[i + 1];
    } else if (option == "--map") {
      mapped = argv[i + 1];
    } else if (option == "--stall") {
      stalled.push_back(argv[i + 1]);
    } else {
      std::fprintf(stderr, "windows_runner: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr, "windows_runner: no program\n");
    return 2;
  }
  const std::string command = command_line(argv[i], args);
  for (++i; i < argc; ++i) {
    const std::string dir = argv[i];
    Busy busy;
    if (!held.empty() && !hold(busy, dir + "\\" + held)) continue;
    if (!mapped.empty() && !map(busy, dir + "\\" + mapped)) continue;
    DWORD status = 0;
    if (!run_in(dir, command, closed, stalled, status)) continue;
    std::FILE *f = std::fopen((dir + "\\.status").c_str(), "w");
    if (f == nullptr) continue;
    std::fprintf(f, "%lu\n", static_cast<unsigned long>(status));
    std::fclose(f);
  }
  return 0;
}
