// Test helper for the Windows build: runs a program while holding a file
// open with no sharing at all, as Excel holds a workbook's file while it
// shows it.
//   hold_open FILE PROGRAM
// Exits with PROGRAM's exit status; 125 when FILE cannot be opened, 126
// when PROGRAM cannot be started.
#include <windows.h>

#include <string>

int main(int argc, char **argv) {
  if (argc != 3) return 125;
  HANDLE held = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 125;
  std::string command = std::string("\"") + argv[2] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &child))
    return 126;
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 126;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CloseHandle(held);
  return static_cast<int>(status);
}
