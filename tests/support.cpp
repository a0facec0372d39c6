#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <iconv.h>
#include <unistd.h>
#endif

namespace {
constexpr int stdout_fd = 1;
}  // namespace

#ifdef _WIN32
// mingw has no iconv: through UTF-16 with the Windows API instead.
std::string sjis(const std::string &utf8) {
  const int wide_len =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                          static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(wide_len), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                      static_cast<int>(utf8.size()), wide.data(), wide_len);
  BOOL lossy = FALSE;
  const int len = WideCharToMultiByte(932, 0, wide.data(), wide_len, nullptr, 0,
                                      nullptr, &lossy);
  std::string out(static_cast<size_t>(len), '\0');
  WideCharToMultiByte(932, 0, wide.data(), wide_len, out.data(), len, nullptr,
                      &lossy);
  EXPECT_TRUE(utf8.empty() || (wide_len > 0 && len > 0 && !lossy))
      << "cannot convert: " << utf8;
  return out;
}
#else
std::string sjis(const std::string &utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "no CP932 converter";
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = utf8;
  std::vector<char> out(utf8.size() * 2 + 1);
  char *src = in.data();
  size_t src_left = in.size();
  char *dst = out.data();
  size_t dst_left = out.size();
  const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  EXPECT_NE(r, static_cast<size_t>(-1)) << "cannot convert: " << utf8;
  return std::string(out.data(), dst);
}
#endif

std::string echo_heading(char name) {
  return sjis(std::string("ベクトル") + name + "は次の通りです\n");
}

std::string formula_label() { return sjis("最小2乗近似式はy="); }

std::string singular_warning() {
  return sjis("入力した行列は正則ではない!!\n");
}

StdoutCapture::StdoutCapture() : sink_(std::tmpfile()), saved_fd_(-1) {
  if (sink_ == nullptr) {
    ADD_FAILURE() << "tmpfile failed";
    return;
  }
  std::fflush(stdout);
  saved_fd_ = dup(stdout_fd);
  dup2(fileno(sink_), stdout_fd);
}

StdoutCapture::~StdoutCapture() { text(); }

std::string StdoutCapture::text() {
  if (sink_ != nullptr) {
    std::fflush(stdout);
    dup2(saved_fd_, stdout_fd);
    close(saved_fd_);
    text_ = contents(sink_);
    std::fclose(sink_);
    sink_ = nullptr;
  }
  return text_;
}

std::string contents(std::FILE *f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, got);
  return s;
}

std::string decimal(long long n, int digits) {
  const bool negative = n < 0;
  unsigned long long mag = negative ? 0ULL - static_cast<unsigned long long>(n)
                                    : static_cast<unsigned long long>(n);
  std::string s;
  for (int d = 0; d < digits; ++d, mag /= 10)
    s.insert(s.begin(), static_cast<char>('0' + mag % 10));
  if (digits > 0) s.insert(s.begin(), '.');
  do {
    s.insert(s.begin(), static_cast<char>('0' + mag % 10));
    mag /= 10;
  } while (mag > 0);
  return negative ? "-" + s : s;
}

std::string fixed6(long long num, long long den) {
  const long long micro_num = num * 1000000;
  EXPECT_EQ(micro_num % den, 0) << num << "/" << den << " needs rounding";
  return decimal(micro_num / den, 6);
}

std::string ExactCubic::at(long long k) const {
  // Over the common denominator 8000 * den: sum of num[j] (k/20)^j.
  const long long v = num[0] * 8000 + num[1] * 400 * k + num[2] * 20 * k * k +
                      num[3] * k * k * k;
  return fixed6(v, 8000 * den);
}

std::string shape_file(const ExactCubic &x, const ExactCubic &y) {
  std::string s;
  for (int k = 1; k <= 21; ++k) s += x.at(k) + "\t" + y.at(k) + "\n";
  return s;
}

int count(const std::string &hay, const std::string &needle) {
  int n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos;
       at = hay.find(needle, at + needle.size()))
    ++n;
  return n;
}
