#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "sjis_texts.h"

namespace {
constexpr int stdout_fd = 1;
}  // namespace

std::string echo_heading(char name) {
  return std::string(sjis_vector) + name + sjis_is_as_follows + "\n";
}

std::string formula_label() { return sjis_formula_label; }

std::string singular_warning() { return std::string(sjis_not_regular) + "\n"; }

std::vector<std::string> formula_numbers(const std::string &line) {
  const std::string label = formula_label();
  if (line.rfind(label, 0) != 0) return {};
  // "N x^3 S N x^2 S N x^1 S N x^0", each S a sign term.
  std::istringstream in(line.substr(label.size()));
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  if (w.size() != 3 * n_coef - 1) return {};
  std::vector<std::string> numbers;
  for (int k = 0; k < n_coef; ++k) {
    const size_t at = 3 * static_cast<size_t>(k);
    if (w[at + 1] != "x^" + std::to_string(n_coef - 1 - k)) return {};
    if (k == 0) {
      numbers.push_back(w[0]);
    } else if (w[at - 1] == "+" || w[at - 1] == "-") {
      numbers.push_back(w[at - 1] == "-" ? "-" + w[at] : w[at]);
    } else {
      return {};
    }
  }
  return numbers;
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
  // An empty needle would be found at the same place for ever.
  if (needle.empty()) throw std::invalid_argument("count: empty needle");
  int n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos;
       at = hay.find(needle, at + needle.size()))
    ++n;
  return n;
}
