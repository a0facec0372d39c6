#include "output_files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>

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

void keep_standard_streams() {
  // Nothing to do: the C runtime keeps descriptors 0, 1 and 2 for the
  // standard streams even when the process was started without them (it
  // gives them the handle -2), so the files the run opens never get them.
}

namespace {
HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}
}  // namespace

output_file open_output(const char *name) {
  // The sharing of the C runtime's fopen: others may read and write it.
  int fd = _sopen(name, _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                  _SH_DENYNO, _S_IREAD | _S_IWRITE);
  if (fd < 0 && errno == EACCES) {
    fd = _sopen(name, _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO);
  }
  output_file f = {fd, false, 0};
  LARGE_INTEGER size;
  if (fd >= 0 && GetFileType(handle_of(fd)) == FILE_TYPE_DISK &&
      GetFileSizeEx(handle_of(fd), &size) != 0) {
    f.regular = true;
    f.size = size.QuadPart;
  }
  return f;
}

bool same_file(int a, int b) {
  BY_HANDLE_FILE_INFORMATION ia;
  BY_HANDLE_FILE_INFORMATION ib;
  return GetFileInformationByHandle(handle_of(a), &ia) != 0 &&
         GetFileInformationByHandle(handle_of(b), &ib) != 0 &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

bool set_size(int fd, long long size) {
  LARGE_INTEGER at;
  at.QuadPart = size;
  return SetFilePointerEx(handle_of(fd), at, nullptr, FILE_BEGIN) != 0 &&
         SetEndOfFile(handle_of(fd)) != 0;
}

bool empty_where_shrinking_may_fail(int fd) { return set_size(fd, 0); }

void lock_outputs(int fd) {
  // Windows refuses reads and writes inside a locked range to every handle
  // but the locking one, those of the locking process included, and wine
  // does not, so no test here could show a write refused.  The lock
  // therefore covers one byte at 2^62, beyond the end of any file a disk
  // holds: the run's writes of the shape file, through its own handle, and
  // any other program reading or writing either output, are never refused.
  OVERLAPPED far_byte = {};
  far_byte.OffsetHigh = 0x40000000;
  LockFileEx(handle_of(fd), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &far_byte);
}

void close_output(int fd) {
  if (fd >= 0) {
    _close(fd);
  }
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

void keep_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free descriptor: fd itself.
      open("/dev/null", O_RDWR);
    }
  }
}

output_file open_output(const char *name) {
  // Read-write where it is a regular file: a named pipe opened so would
  // have this run as its reader, and never wait for another.
  struct stat st;
  const bool other = stat(name, &st) == 0 && !S_ISREG(st.st_mode);
  int fd = other ? open(name, O_WRONLY | O_CLOEXEC)
                 : open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EACCES && !other) {
    fd = open(name, O_WRONLY | O_CLOEXEC);
  }
  output_file f = {fd, false, 0};
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    f.regular = true;
    f.size = st.st_size;
  }
  return f;
}

bool same_file(int a, int b) {
  struct stat sa;
  struct stat sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool set_size(int fd, long long size) {
  return ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool empty_where_shrinking_may_fail(int /*fd*/) { return true; }

void lock_outputs(int fd) {
  // flock, not fcntl: a lock of fcntl's would be let go as soon as this
  // process closed any other descriptor of the same file.
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

void close_output(int fd) {
  if (fd >= 0) {
    close(fd);
  }
}

#endif

// Alike on every system.  No signal is caught, so no read or write is cut
// short by one; the POSIX names, which Windows' C runtime has too, take
// counts of at most 4 GiB, and a run's are far smaller.

std::size_t read_start(int fd, char *bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const auto got = read(fd, bytes + done, static_cast<unsigned>(size - done));
    if (got <= 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool write_start(int fd, const char *bytes, std::size_t size) {
  // A pipe or a device has no start to go back to: written in turn.
  lseek(fd, 0, SEEK_SET);
  std::size_t done = 0;
  while (done < size) {
    const auto put =
        write(fd, bytes + done, static_cast<unsigned>(size - done));
    if (put <= 0) {
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  return done == size;
}
