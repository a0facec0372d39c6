#include "output_files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#endif

#ifdef _WIN32

// A pipe whose write end is a text-mode stream: the C runtime turns each
// '\n' into "\r\n" as it writes, just as it would into the file.  The pipe
// holds twice what any output takes, so no write waits for a reader.
bool hold(held_output &h) {
  int ends[2];
  h.stream = nullptr;
  h.size = 0;
  if (_pipe(ends, 2 * held_size, _O_TEXT) != 0) {
    return false;
  }
  h.pipe_end = ends[0];
  h.stream = _fdopen(ends[1], "w");
  return h.stream != nullptr;
}

bool release(held_output &h) {
  const bool written = std::ferror(h.stream) == 0;
  const bool closed = std::fclose(h.stream) == 0;
  h.stream = nullptr;
  _setmode(h.pipe_end, _O_BINARY);
  int got = 0;
  while (h.size < held_size &&
         (got = _read(h.pipe_end, h.bytes + h.size,
                      static_cast<unsigned>(held_size - h.size))) > 0) {
    h.size += static_cast<std::size_t>(got);
  }
  _close(h.pipe_end);
  return written && closed && got == 0;
}

bool same_file(std::FILE *a, std::FILE *b) {
  BY_HANDLE_FILE_INFORMATION ia;
  BY_HANDLE_FILE_INFORMATION ib;
  const auto handle = [](std::FILE *f) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  };
  return GetFileInformationByHandle(handle(a), &ia) != 0 &&
         GetFileInformationByHandle(handle(b), &ib) != 0 &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

long long file_size(std::FILE *f) {
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  LARGE_INTEGER size;
  return GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size) != 0
             ? size.QuadPart
             : 0;
}

void lock_outputs(std::FILE *f) {
  OVERLAPPED far_byte = {};
  far_byte.OffsetHigh = 0x40000000;  // byte 2^62
  LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))),
             LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &far_byte);
}

#else

bool hold(held_output &h) {
  h.size = 0;
  h.pipe_end = -1;
  h.stream = fmemopen(h.bytes, held_size, "w");
  return h.stream != nullptr;
}

bool release(held_output &h) {
  // A write past the buffer's end fails, and the position stays there.
  const bool flushed = std::fflush(h.stream) == 0;
  const long at = std::ftell(h.stream);
  const bool written = std::ferror(h.stream) == 0 && at >= 0 &&
                       static_cast<std::size_t>(at) < held_size;
  h.size = written ? static_cast<std::size_t>(at) : 0;
  std::fclose(h.stream);
  h.stream = nullptr;
  return flushed && written;
}

bool same_file(std::FILE *a, std::FILE *b) {
  struct stat sa;
  struct stat sb;
  return fstat(fileno(a), &sa) == 0 && fstat(fileno(b), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

long long file_size(std::FILE *f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
}

void lock_outputs(std::FILE *f) {
  // flock, not fcntl: a lock of fcntl's would be let go as soon as this
  // process closed any other stream of the same file.
  while (flock(fileno(f), LOCK_EX) != 0 && errno == EINTR) {
  }
}

#endif
