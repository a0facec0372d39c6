// The built program, run in fresh scratch directories: whole output files
// byte for byte, console messages, exit status, and which files a failure
// leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "support.h"

namespace {

// Samples exactly on x(t) = 1 - 2t + 3t^2 - 4t^3 and
// y(t) = 150 + t/2 - 49t^2/4 + 2t^3, worked out by hand.
const std::string cubic_input =
    "1 0.7890625 0.625 0.25 -0.5 -2\n"
    "150 149.875 149.390625 147.4375 144.328125 140.25\n"
    "0 0.125 0.25 0.5 0.75 1\n";
const ExactCubic cubic_x = {{1, -2, 3, -4}, 1};
const ExactCubic cubic_y = {{600, 2, -49, 8}, 4};

const std::string x_echo = " 1.00\t 0.79\t 0.62\t 0.25\t-0.50\t-2.00\t\n";
const std::string y_echo = "150.00\t149.88\t149.39\t147.44\t144.33\t140.25\t\n";
const std::string t_echo = " 0.00\t 0.12\t 0.25\t 0.50\t 0.75\t 1.00\t\n";
const std::string zero_echo = " 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t\n";

// The report's three echo sections, with the host's line ends.
std::string echo(const std::string &x, const std::string &y,
                 const std::string &t) {
  return host_text(echo_heading('x') + x + echo_heading('y') + y +
                   echo_heading('t') + t);
}

std::string cubic_report() {
  return echo(x_echo, y_echo, t_echo) +
         host_text(formula_label() +
                   "-4.00 x^3 +  3.00 x^2 -  2.00 x^1 +  1.00 x^0 \n" +
                   formula_label() +
                   " 2.00 x^3 - 12.25 x^2 +  0.50 x^1 + 150.00 x^0 \n");
}

std::string cubic_shape() { return host_text(shape_file(cubic_x, cubic_y)); }

// A complete run on the exact cubic: status 0, silence, both files whole.
void expect_cubic_run(const Scratch &s, const Result &r) {
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(s.read(report_name), cubic_report());
  EXPECT_EQ(s.read(shape_name), cubic_shape());
}

TEST(Program, IgnoresArgumentsAndOverwritesLongerFiles) {
  Scratch s;
  s.write(input_name, cubic_input);
  const std::string stale(100000, 'z');
  s.write(report_name, stale);
  s.write(shape_name, stale);
  expect_cubic_run(s, s.run({{"--help", "other.dat"}, "", ""}));
}

// Outputs that were not there are made as the specified open makes them:
// readable and writable by all that the umask lets.
TEST(Program, MakesMissingOutputsWithTheModeTheUmaskLets) {
  if (windows_host()) GTEST_SKIP() << "a Windows file has no such mode";
  Scratch s;
  s.write(input_name, cubic_input);
  const mode_t mask = umask(0);
  umask(mask);
  expect_cubic_run(s, s.run());
  for (const char *name : {report_name, shape_name}) {
    struct stat st = {};
    ASSERT_EQ(stat((s.dir() / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << name;
  }
}

// Samples of 10^307, x all positive and y all negative, whose every
// printed value has more than 300 digits.
const std::string widest_input =
    "1e307 1e307 1e307 1e307 1e307 1e307\n"
    "-1e307 -1e307 -1e307 -1e307 -1e307 -1e307\n"
    "0 0.25 0.5 0.75 1 1.25\n";

// One number of the shape file of widest_input: written as "%lf" writes
// it, and the constant the samples are, but for rounding noise.
void expect_widest_number(const std::string &text, double value) {
  EXPECT_GT(text.size(), 300u);
  EXPECT_EQ(text.find_first_not_of("-0123456789."), std::string::npos) << text;
  EXPECT_EQ(text.rfind('.'), text.size() - 7) << text;
  EXPECT_NEAR(std::strtod(text.c_str(), nullptr) / value, 1, 1e-9) << text;
}

// The shape file of widest_input, whole: n_points lines, each two widest
// numbers.
void expect_widest_shape(const std::string &bytes) {
  std::istringstream shape(bytes);
  int lines = 0;
  for (std::string x, y; std::getline(shape, x, '\t') && std::getline(shape, y);
       ++lines) {
    if (!y.empty() && y.back() == '\r') y.pop_back();
    expect_widest_number(x, 1e307);
    expect_widest_number(y, -1e307);
  }
  EXPECT_EQ(lines, n_points);
}

// Outputs of the widest numbers are written whole: the run's memory for
// them holds the widest shape file there can be.
TEST(Program, WritesTheWidestOutputsWhole) {
  Scratch s;
  s.write(input_name, widest_input);
  const Result r = s.run();
  EXPECT_EQ(r.status, 0);
  // Equal samples leave rounding noise in the higher coefficients.
  EXPECT_EQ(r.out, imprecise_line());
  EXPECT_EQ(count(s.read(report_name).value_or(""), host_text("\n")), 8);
  expect_widest_shape(s.read(shape_name).value_or(""));
}

struct LayoutCase {
  const char *name;
  const char *input;
};

// The same 18 numbers, laid out and spelt in several ways.
const LayoutCase layout_cases[] = {
    {"three lines of six", cubic_input.c_str()},
    {"all on one line",
     "1 0.7890625 0.625 0.25 -0.5 -2 150 149.875 149.390625 147.4375 "
     "144.328125 140.25 0 0.125 0.25 0.5 0.75 1"},
    {"one per line, no final line end",
     "1\n0.7890625\n0.625\n0.25\n-0.5\n-2\n150\n149.875\n149.390625\n"
     "147.4375\n144.328125\n140.25\n0\n0.125\n0.25\n0.5\n0.75\n1"},
    {"tabs and CRLF line ends",
     "1\t0.7890625\t0.625\t0.25\t-0.5\t-2\r\n"
     "150\t149.875\t149.390625\t147.4375\t144.328125\t140.25\r\n"
     "0\t0.125\t0.25\t0.5\t0.75\t1\r\n"},
    {"exponent and hexadecimal forms",
     "1e0 7.890625e-1 6.25E-1 0x1p-2 -5e-1 -2.0\n"
     "1.5e2 149.875 149.390625 147.4375 144.328125 140.25\n"
     "0e5 0.125 0x.4p0 0.5 0.75 1\n"},
    {"numbers and text after the eighteenth",
     "1 0.7890625 0.625 0.25 -0.5 -2\n"
     "150 149.875 149.390625 147.4375 144.328125 140.25\n"
     "0 0.125 0.25 0.5 0.75 1 7 8 9\nnot data, never read\n"},
};

TEST(Program, WritesBothFilesWholeForAnyLayoutOfTheNumbers) {
  for (const LayoutCase &k : layout_cases) {
    SCOPED_TRACE(k.name);
    Scratch s;
    s.write(input_name, k.input);
    expect_cubic_run(s, s.run());
  }
}

// A run on data that cannot be read in full: status 1 and its message, the
// echo lines as given, no formulas, and the stale shape file emptied.
void expect_unreadable(const std::string &input, const std::string &x,
                       const std::string &y, const std::string &t) {
  Scratch s;
  s.write(input_name, input);
  s.write(shape_name, "old shape\n");
  const Result r = s.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, message("データが読み込めません", input_name));
  EXPECT_EQ(s.read(report_name), echo(x, y, t));
  EXPECT_EQ(s.read(shape_name), "");
}

struct UnreadableCase {
  const char *name;
  const char *input;
  std::string x, y, t;  // the echo lines
};

TEST(Program, UnreadableDataFailsAfterTheEcho) {
  const UnreadableCase cases[] = {
      {"comma-separated values",
       "1,0.7890625,0.625,0.25,-0.5,-2\n"
       "150,149.875,149.390625,147.4375,144.328125,140.25\n"
       "0,0.125,0.25,0.5,0.75,1\n",
       " 1.00\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t\n", zero_echo, zero_echo},
      {"only seventeen numbers",
       "1 0.7890625 0.625 0.25 -0.5 -2\n"
       "150 149.875 149.390625 147.4375 144.328125 140.25\n"
       "0 0.125 0.25 0.5 0.75\n",
       x_echo, y_echo, " 0.00\t 0.12\t 0.25\t 0.50\t 0.75\t 0.00\t\n"},
      {"a word among the numbers",
       "1 0.7890625 0.625 0.25 -0.5 -2\n"
       "150 149.875 missing 147.4375 144.328125 140.25\n"
       "0 0.125 0.25 0.5 0.75 1\n",
       x_echo, "150.00\t149.88\t 0.00\t 0.00\t 0.00\t 0.00\t\n", zero_echo},
      // "NA" looks like the start of "nan": the conversion consumes it and
      // fails, and every later number reads again.  One failure among good
      // conversions still makes the data unreadable.
      {"a missing value written NA, good numbers after it",
       "1 0.7890625 0.625 0.25 -0.5 -2\n"
       "150 149.875 NA 147.4375 144.328125 140.25\n"
       "0 0.125 0.25 0.5 0.75 1\n",
       x_echo, "150.00\t149.88\t 0.00\t147.44\t144.33\t140.25\t\n", t_echo},
      // A lone "-" is consumed as a sign without digits, the same way.
      {"a missing value written -, good numbers after it",
       "1 0.7890625 0.625 0.25 -0.5 -2\n"
       "150 149.875 - 147.4375 144.328125 140.25\n"
       "0 0.125 0.25 0.5 0.75 1\n",
       x_echo, "150.00\t149.88\t 0.00\t147.44\t144.33\t140.25\t\n", t_echo},
      {"empty file", "", zero_echo, zero_echo, zero_echo},
  };
  for (const UnreadableCase &k : cases) {
    SCOPED_TRACE(k.name);
    expect_unreadable(k.input, k.x, k.y, k.t);
  }
}

// UTF-8 text with every ASCII digit replaced by its full-width form, as a
// Japanese input method types it (U+FF10 to U+FF19, EF BC 90 to EF BC 99).
std::string full_width_digits(const std::string &text) {
  std::string s;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9')
      s += std::string("\xEF\xBC") + static_cast<char>('\x90' + (ch - '0'));
    else
      s += ch;
  }
  return s;
}

// The same data as a Windows user's editor saves it: Notepad's UTF-8 (no
// mark), "UTF-8 (BOM 付き)" and "Unicode" (UTF-16 LE with a mark), digits
// and spaces typed with a Japanese input method, and Shift_JIS.  Only the
// UTF-8 mark at the start is skipped; everything else that is not an ASCII
// number or white space stays unreadable.
struct EncodingCase {
  const char *name;
  std::string input;
  bool complete;        // a whole run; otherwise unreadable, echoing
  std::string x, y, t;  // these lines
};

TEST(Program, ReadsTheEncodingsWindowsEditorsSave) {
  const std::string utf8_mark = "\xEF\xBB\xBF";
  const std::string ideographic_space = sjis("\u3000");
  const EncodingCase cases[] = {
      {"UTF-8 without a mark", encode(cubic_input, "UTF-8"), true, "", "", ""},
      {"UTF-8 with a mark", utf8_mark + cubic_input, true, "", "", ""},
      {"Shift_JIS (ANSI on Japanese Windows)", sjis(cubic_input), true, "", "",
       ""},
      {"a mark, CRLF line ends and a final Ctrl-Z",
       utf8_mark + crlf(cubic_input) + "\x1a", true, "", "", ""},
      {"UTF-16 LE with a mark (Notepad's Unicode)",
       "\xFF\xFE" + encode(cubic_input, "UTF-16LE"), false, zero_echo,
       zero_echo, zero_echo},
      {"UTF-16 BE with a mark", "\xFE\xFF" + encode(cubic_input, "UTF-16BE"),
       false, zero_echo, zero_echo, zero_echo},
      {"a UTF-8 mark after the first line",
       "1 0.7890625 0.625 0.25 -0.5 -2\n" + utf8_mark + cubic_input, false,
       x_echo, zero_echo, zero_echo},
      {"full-width digits in Shift_JIS", sjis(full_width_digits(cubic_input)),
       false, zero_echo, zero_echo, zero_echo},
      {"an ideographic space before the last value",
       cubic_input.substr(0, cubic_input.size() - 3) + ideographic_space +
           "1\n",
       false, x_echo, y_echo, " 0.00\t 0.12\t 0.25\t 0.50\t 0.75\t 0.00\t\n"},
  };
  for (const EncodingCase &k : cases) {
    SCOPED_TRACE(k.name);
    if (k.complete) {
      Scratch s;
      s.write(input_name, k.input);
      expect_cubic_run(s, s.run());
    } else {
      expect_unreadable(k.input, k.x, k.y, k.t);
    }
  }
}

// How a run that cannot open, read or write one of its files must end.
struct FailureCase {
  const char *name;
  void (*arrange)(const Scratch &);
  const char *japanese;  // the message and the file it names
  const char *file;
  // What is left; nullopt where no regular file is (or was put) there.
  std::optional<std::string> report;
  std::optional<std::string> shape;
};

TEST(Program, FailuresEndWithStatusOneAndNameTheirCause) {
  const char *const not_found = "ファイルが見つかりません";
  const char *const not_created = "ファイルが作成できません";
  const char *const not_readable = "データが読み込めません";
  const bool windows = windows_host();
  const std::optional<std::string> none;
  const FailureCase cases[] = {
      {"no input file: nothing else is created or truncated",
       [](const Scratch &s) { s.write(shape_name, "old shape\n"); }, not_found,
       input_name, none, "old shape\n"},
      // glibc opens a directory and fails at the first read; the Windows
      // runtime refuses to open it.
      {"a directory named like the input",
       [](const Scratch &s) { s.make_dir(input_name); },
       windows ? not_found : not_readable, input_name,
       windows ? none : echo(zero_echo, zero_echo, zero_echo),
       windows ? none : ""},
      {"report cannot be created: the shape file is not touched",
       [](const Scratch &s) {
         s.write(input_name, cubic_input);
         s.make_dir(report_name);
         s.write(shape_name, "old shape\n");
       },
       not_created, report_name, none, "old shape\n"},
      // The report of the last good run survives a shape file that cannot
      // be opened; where there was none, an empty one is left.
      {"shape file cannot be created: the report keeps its bytes",
       [](const Scratch &s) {
         s.write(input_name, cubic_input);
         s.write(report_name, "old report\n");
         s.make_dir(shape_name);
       },
       not_created, shape_name, "old report\n", none},
      {"shape file cannot be created and there was no report",
       [](const Scratch &s) {
         s.write(input_name, cubic_input);
         s.make_dir(shape_name);
       },
       not_created, shape_name, "", none},
      {"neither output can be created: the report is named",
       [](const Scratch &s) {
         s.write(input_name, cubic_input);
         s.make_dir(report_name);
         s.make_dir(shape_name);
       },
       not_created, report_name, none, none},
      // An output that cannot be written in full costs the other nothing.
      {"report lost on a full device: the shape file keeps its bytes",
       [](const Scratch &s) {
         s.write(input_name, cubic_input);
         s.link(report_name, "/dev/full");
         s.write(shape_name, "old shape\n");
       },
       not_created, report_name, none, "old shape\n"},
      {"shape file lost on a full device: the report keeps its bytes",
       [](const Scratch &s) {
         s.write(input_name, cubic_input);
         s.write(report_name, "old report\n");
         s.link(shape_name, "/dev/full");
       },
       not_created, shape_name, "old report\n", none},
      // Cut to the new report's length before the shape file was tried,
      // and put back whole.
      {"shape file lost on a full device: a longer report keeps its bytes",
       [](const Scratch &s) {
         s.write(input_name, cubic_input);
         s.write(report_name, "old report\n" + std::string(3000, 'r'));
         s.link(shape_name, "/dev/full");
       },
       not_created, shape_name, "old report\n" + std::string(3000, 'r'), none},
      {"shape file lost on a full device: a report of one byte keeps it",
       [](const Scratch &s) {
         s.write(input_name, cubic_input);
         s.write(report_name, "r");
         s.link(shape_name, "/dev/full");
       },
       not_created, shape_name, "r", none},
      // Both went wrong, but an output that cannot be opened is named
      // before the data, alone.
      {"unreadable data and a report that cannot be created: the report is "
       "named",
       [](const Scratch &s) {
         s.write(input_name, "1 2 3");
         s.make_dir(report_name);
       },
       not_created, report_name, none, none},
      // Both went wrong; the unreadable data is the cause, and the report
      // could only have held the echo.
      {"unreadable data and the report lost: the data is named",
       [](const Scratch &s) {
         s.write(input_name, "1 2 3");
         s.link(report_name, "/dev/full");
       },
       not_readable, input_name, none, ""},
      // The shape file of unreadable data is empty: nothing to lose.
      {"unreadable data and the shape file on a full device",
       [](const Scratch &s) {
         s.write(input_name, "1 2 3");
         s.write(report_name, "old report\n");
         s.link(shape_name, "/dev/full");
       },
       not_readable, input_name,
       echo(" 1.00\t 2.00\t 3.00\t 0.00\t 0.00\t 0.00\t\n", zero_echo,
            zero_echo),
       none},
      // An output that cannot be opened is named before the data.
      {"unreadable data and no report: the report is named",
       [](const Scratch &s) {
         s.write(input_name, "1 2 3");
         s.make_dir(report_name);
         s.write(shape_name, "old shape\n");
       },
       not_created, report_name, none, "old shape\n"},
      {"unreadable data and no shape file: the shape file is named",
       [](const Scratch &s) {
         s.write(input_name, "1 2 3");
         s.write(report_name, "old report\n");
         s.make_dir(shape_name);
       },
       not_created, shape_name, "old report\n", none},
  };
  for (const FailureCase &k : cases) {
    SCOPED_TRACE(k.name);
    Scratch s;
    k.arrange(s);
    const Result r = s.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, message(k.japanese, k.file));
    EXPECT_EQ(s.read(report_name), k.report);
    EXPECT_EQ(s.read(shape_name), k.shape);
  }
}

// Sets or clears the append-only attribute of a file (root, on a file
// system that has it, such as ext4); false with errno when it cannot.
bool set_append_only(const std::filesystem::path &path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

// An old report of a terabyte (sparse, so it costs no disk): a run never
// reads more of it than it may have to put back.
constexpr std::uintmax_t terabyte = std::uintmax_t{1} << 40;

// The report of the last run: "old report\n", or that line and 'r' after
// it up to `size` bytes, zero bytes (a hole, taking no disk) past the
// first megabyte.
void write_old_report(const Scratch &s, std::uintmax_t size) {
  constexpr std::uintmax_t megabyte = 1 << 20;
  const std::string line = "old report\n";
  const std::uintmax_t written = std::min(size, megabyte);
  s.write(report_name,
          line + std::string(written > line.size() ? written - line.size() : 0,
                             'r'));
  if (size > written) std::filesystem::resize_file(s.dir() / report_name, size);
}

// The report is as write_old_report left it: its size, and its first bytes.
void expect_old_report(const Scratch &s, std::uintmax_t size) {
  if (size < terabyte) {
    EXPECT_EQ(s.read(report_name),
              "old report\n" + std::string(size > 11 ? size - 11 : 0, 'r'));
    return;
  }
  std::error_code error;
  EXPECT_EQ(std::filesystem::file_size(s.dir() / report_name, error), size);
  std::ifstream in(s.dir() / report_name, std::ios::binary);
  std::string start(16, '?');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  EXPECT_EQ(start, "old report\nrrrrr");
  // The last bytes before the hole, far past any that a run keeps.
  std::string last(16, '?');
  in.seekg((1 << 20) - 8);
  in.read(last.data(), static_cast<std::streamsize>(last.size()));
  EXPECT_EQ(last, std::string(8, 'r') + std::string(8, '\0'));
}

// An output that can be appended to but not emptied costs neither file of
// the last good run, whatever the data and however large the other: here
// append-only; on Windows, mapped into another program's memory below.
// It is named before unreadable data, as it would have been before the
// data was read.
struct StuckCase {
  const char *stuck;
  const char *input;
  std::uintmax_t report_size;  // see write_old_report
};

TEST(Program, OutputThatCannotBeEmptiedCostsNeitherFile) {
  const StuckCase cases[] = {
      {report_name, cubic_input.c_str(), 0},
      {shape_name, cubic_input.c_str(), 0},
      {shape_name, cubic_input.c_str(), terabyte},
      {report_name, "1 2 3", 0},
      {shape_name, "1 2 3", terabyte},
  };
  for (const StuckCase &k : cases) {
    SCOPED_TRACE(std::string(k.stuck) + " on " + k.input + ", report of " +
                 std::to_string(k.report_size) + " bytes");
    Scratch s;
    s.write(input_name, k.input);
    write_old_report(s, k.report_size);
    s.write(shape_name, "old shape\n");
    const std::filesystem::path path = s.dir() / k.stuck;
    if (!set_append_only(path, true))
      GTEST_SKIP() << "cannot make a file append-only here: "
                   << std::strerror(errno);
    const Result r = s.run();
    set_append_only(path, false);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, message("ファイルが作成できません", k.stuck));
    expect_old_report(s, k.report_size);
    EXPECT_EQ(s.read(shape_name), "old shape\n");
  }
}

// Two of the three names for one file: the run must not write the input
// over, nor one output over the other.  It changes nothing and names the
// output, before anything is emptied.
struct AliasCase {
  const char *alias;   // the output that is another name ...
  const char *target;  // ... for this file
  bool hard;           // a hard link, else a symbolic one
};

const AliasCase alias_cases[] = {
    {report_name, input_name, false}, {report_name, input_name, true},
    {shape_name, input_name, false},  {shape_name, input_name, true},
    {shape_name, report_name, false}, {shape_name, report_name, true},
};

// The folder of an alias case: the input, a report of the last run unless
// the report is the link, and the link.
void make_alias(const Scratch &s, const AliasCase &k) {
  s.write(input_name, cubic_input);
  if (k.alias != report_name) s.write(report_name, "old report\n");
  if (k.hard)
    s.hard_link(k.alias, k.target);
  else
    s.link(k.alias, k.target);
}

// The bytes of the folder's three files.
std::vector<std::optional<std::string>> three_files(const Scratch &s) {
  return {s.read(input_name), s.read(report_name), s.read(shape_name)};
}

std::string alias_trace(const AliasCase &k) {
  return std::string(k.alias) +
         (k.hard ? " a hard link of " : " a symbolic link to ") + k.target;
}

TEST(Program, OutputThatIsTheInputOrTheOtherOutputChangesNothing) {
  for (const AliasCase &k : alias_cases) {
    SCOPED_TRACE(alias_trace(k));
    Scratch s;
    make_alias(s, k);
    const auto was = three_files(s);
    const Result r = s.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, message("ファイルが作成できません", k.alias));
    EXPECT_EQ(three_files(s), was);
  }
}

// With the standard streams closed, as `cubicfit <&- >&- 2>&-` leaves
// them, no file the run opens takes their place: the message of an alias
// goes nowhere, never into the input or an output, which all keep their
// bytes.
TEST(Program, ClosedStandardStreamsNeverBecomeAFile) {
  RunOptions closed;
  closed.closed = true;
  for (const AliasCase &k : alias_cases) {
    SCOPED_TRACE(alias_trace(k));
    Scratch s;
    make_alias(s, k);
    const auto was = three_files(s);
    EXPECT_EQ(s.run(closed).status, 1);
    EXPECT_EQ(three_files(s), was);
  }
}

// The pipe a test feeds as korvanel.dat: the run takes the data's first
// two lines and waits for the third, its outputs open, while the test
// does what it must; then the rest comes.  Opened for reading too, so
// that neither side waits for the other; not passed on to the run, which
// would then hold it open itself.
class Feed {
 public:
  explicit Feed(const Scratch &s) {
    s.make_fifo(input_name);
    fd_ = open((s.dir() / input_name).c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
  }
  ~Feed() { close(fd_); }
  Feed(const Feed &) = delete;
  Feed &operator=(const Feed &) = delete;
  // Gives the first two lines and waits until the run has taken them in,
  // once the pipe is empty.
  void first_part() {
    give(cubic_input.substr(0, rest_at()));
    for (int waiting = 1; waiting > 0;) {
      ASSERT_EQ(ioctl(fd_, FIONREAD, &waiting), 0);
      if (waiting > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void rest() { give(cubic_input.substr(rest_at())); }

 private:
  static size_t rest_at() {
    return cubic_input.rfind('\n', cubic_input.size() - 2) + 1;
  }
  void give(const std::string &part) {
    ASSERT_EQ(write(fd_, part.data(), part.size()),
              static_cast<ssize_t>(part.size()));
  }
  int fd_;
};

// The file that the run's descriptor fd is open on, as /proc shows it.
std::string open_file(const Started &run, int fd) {
  const std::string link =
      "/proc/" + std::to_string(run.pid()) + "/fd/" + std::to_string(fd);
  char target[4096];
  const ssize_t n = readlink(link.c_str(), target, sizeof target);
  return n < 0 ? "(closed)" : std::string(target, static_cast<size_t>(n));
}

// Each of the standard descriptors that a run starts with closed is the
// null device while it reads, never korvanel.dat or an output: the input
// is a pipe the test feeds, so that it looks while the run waits.
TEST(Program, ClosedStandardDescriptorsAreTheNullDevice) {
  if (!can_start_alone())
    GTEST_SKIP() << "needs a build that runs on its own, not a batch runner";
  for (const int closed : {0b001, 0b010, 0b100, 0b011, 0b111}) {
    SCOPED_TRACE("closed: " + std::to_string(closed));
    Scratch s;
    s.write(report_name, "old report\n");
    s.write(shape_name, "old shape\n");
    Feed feed(s);
    Started run(s, program_under_test(), closed);
    feed.first_part();
    for (int fd = 0; fd <= 2; ++fd) {
      if ((closed >> fd & 1) == 0) continue;
      EXPECT_EQ(open_file(run, fd), "/dev/null") << "descriptor " << fd;
    }
    feed.rest();
    EXPECT_EQ(run.wait(), 0);
    EXPECT_EQ(s.read(report_name), cubic_report());
    EXPECT_EQ(s.read(shape_name), cubic_shape());
  }
}

// A name changed while the run reads its data is not followed: the run
// writes the files it opened and checked at the start.  Once it has taken
// in part of the data, an output's name is made a link to another file,
// which keeps its bytes; the file first opened, under a name the test
// gave it, gets the new output.
struct RenamedCase {
  const char *renamed;
  bool hard;  // a hard link, else a symbolic one
};

TEST(Program, NameChangedDuringTheRunIsNotFollowed) {
  const RenamedCase cases[] = {
      {report_name, false},
      {report_name, true},
      {shape_name, false},
      {shape_name, true},
  };
  for (const RenamedCase &k : cases) {
    SCOPED_TRACE(std::string(k.renamed) + (k.hard ? " hard" : " symbolic"));
    Scratch s;
    s.write(report_name, "old report\n");
    s.write(shape_name, "old shape\n");
    s.write("other.dat", "other file\n");
    Feed feed(s);
    std::future<Result> run =
        std::async(std::launch::async, [&s] { return s.run(); });
    feed.first_part();
    s.hard_link("opened.dat", k.renamed);
    std::filesystem::remove(s.dir() / k.renamed);
    if (k.hard)
      s.hard_link(k.renamed, "other.dat");
    else
      s.link(k.renamed, "other.dat");
    feed.rest();
    const Result r = run.get();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(s.read("other.dat"), "other file\n");
    const bool report = k.renamed == report_name;
    EXPECT_EQ(s.read("opened.dat"), report ? cubic_report() : cubic_shape());
    EXPECT_EQ(s.read(report ? shape_name : report_name),
              report ? cubic_shape() : cubic_report());
  }
}

// What the descriptor gives until it gives no more: its end, or, where it
// does not wait, the moment it holds nothing.
std::string read_rest(int fd) {
  std::string got;
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
    got.append(chunk, static_cast<size_t>(n));
  return got;
}

// A report that is a named pipe is written as the specified open writes
// it: the open waits for a reader, which gets the whole report.
TEST(Program, ReportThatIsAPipeWaitsForItsReader) {
  if (!can_start_alone())
    GTEST_SKIP() << "needs a build that runs on its own, not a batch runner";
  Scratch s;
  s.write(input_name, cubic_input);
  s.make_fifo(report_name);
  s.write(shape_name, "old shape\n");
  Started run(s);
  ASSERT_TRUE(run.waits_in("wait_for_partner"))
      << "the run ended without waiting for a reader of its report";
  const int reader = open((s.dir() / report_name).c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  const std::string got = read_rest(reader);
  close(reader);
  EXPECT_EQ(run.wait(), 0);
  EXPECT_EQ(got, cubic_report());
  EXPECT_EQ(s.read(shape_name), cubic_shape());
}

// A shape file that is a named pipe gets every byte, in order, when a
// write into it is cut short: a run stopped (SIGSTOP, as Ctrl-Z stops it)
// while it waits for the reader to make room returns from its write with
// only part of the bytes taken, and writes the rest once continued.  The
// pipe holds one page; the shape file of the widest numbers takes four.
TEST(Program, ShapeFileThatIsAPipeGetsTheRestOfAWriteCutShort) {
  if (!can_start_alone())
    GTEST_SKIP() << "needs a build that runs on its own, not a batch runner";
  Scratch s;
  s.write(input_name, widest_input);
  s.make_fifo(shape_name);
  // Open before the run is, so that the run's open finds a reader.
  const int reader =
      open((s.dir() / shape_name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int room = fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GT(room, 0);
  if (room > 8192)
    GTEST_SKIP() << "the pipe's least size, a page, holds " << room
                 << " bytes here, more than half the shape file";
  Started run(s);
  // Once the pipe is full, the run waits inside its first write there.
  ASSERT_TRUE(run.waits_until([&] {
    int held = 0;
    return ioctl(reader, FIONREAD, &held) == 0 && held >= room;
  })) << "the run ended without filling the pipe";
  ASSERT_EQ(kill(run.pid(), SIGSTOP), 0);
  int stopped = 0;
  ASSERT_EQ(waitpid(run.pid(), &stopped, WUNTRACED), run.pid());
  ASSERT_TRUE(WIFSTOPPED(stopped));
  ASSERT_EQ(kill(run.pid(), SIGCONT), 0);
  ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
  const std::string got = read_rest(reader);
  close(reader);
  EXPECT_EQ(run.wait(), 0);
  expect_widest_shape(got);
}

// A report that may be written but not read (mode 0200), as the specified
// open allows: the run replaces it, cutting what was longer.  Its old bytes
// cannot be put back: a disk that fills while it is written (a file size
// limit; here with unreadable data, whose empty shape file always fits)
// leaves it part new, part old, and the shape file its own.  Where the
// test runs as root, whom no mode keeps from reading, the program runs as
// the user nobody.
struct WriteOnlyCase {
  const char *name;
  const char *input;
  long long limit;  // file size limit, 0 for none
  size_t old_size;  // of the old report, all 'z'
};

// The program under test, to be run in s with s's report write-only.
Program with_write_only_report(const Scratch &s) {
  constexpr uid_t nobody = 65534;
  Program program = program_under_test();
  if (geteuid() == 0) {
    for (const char *name : {".", input_name, report_name, shape_name})
      EXPECT_EQ(chown((s.dir() / name).c_str(), nobody, nobody), 0);
    program.launcher.insert(
        program.launcher.begin(),
        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  EXPECT_EQ(chmod((s.dir() / report_name).c_str(), 0200), 0);
  return program;
}

TEST(Program, WriteOnlyReportIsReplaced) {
  if (windows_host()) GTEST_SKIP() << "a Windows file has no write-only mode";
  const WriteOnlyCase cases[] = {
      {"room enough", cubic_input.c_str(), 0, 1000},
      {"unreadable data and a full disk", "1 2 3", 100, 1000},
      // Grown past its old length before the disk filled: left so.
      {"unreadable data, a full disk, a shorter report", "1 2 3", 100, 50},
  };
  for (const WriteOnlyCase &k : cases) {
    SCOPED_TRACE(k.name);
    const std::string old_report(k.old_size, 'z');
    Scratch s;
    s.write(input_name, k.input);
    s.write(report_name, old_report);
    s.write(shape_name, "old shape\n");
    const Program program = with_write_only_report(s);
    RunOptions options;
    options.file_size_limit = k.limit;
    const Result r = s.run(options, program);
    if (k.limit == 0) {
      expect_cubic_run(s, r);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, message("データが読み込めません", input_name));
    const std::string new_report = echo(
        " 1.00\t 2.00\t 3.00\t 0.00\t 0.00\t 0.00\t\n", zero_echo, zero_echo);
    const size_t at = static_cast<size_t>(k.limit);
    EXPECT_EQ(
        s.read(report_name),
        new_report.substr(0, at) + old_report.substr(std::min(at, k.old_size)));
    EXPECT_EQ(s.read(shape_name), "old shape\n");
  }
}

// Beside a write-only report, a shape file whose old bytes can be read
// back: it is written first, where a full disk still costs neither file.
// Here the disk fills after as many bytes as the report's new ones.
TEST(Program, FullDiskBesideAWriteOnlyReportKeepsBothFiles) {
  if (!can_start_alone())
    GTEST_SKIP() << "a file size limit needs a build that runs on its own";
  const std::string old_report(1000, 'z');
  Scratch s;
  s.write(input_name, cubic_input);
  s.write(report_name, old_report);
  s.write(shape_name, "old shape\n");
  const Program program = with_write_only_report(s);
  RunOptions full;
  full.file_size_limit = static_cast<long long>(cubic_report().size());
  const Result r = s.run(full, program);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, message("ファイルが作成できません", shape_name));
  EXPECT_EQ(s.read(report_name), old_report);
  EXPECT_EQ(s.read(shape_name), "old shape\n");
}

// The inode of a folder's file, as /proc/locks names it.
unsigned long inode_of(const Scratch &s, const char *name) {
  struct stat st = {};
  stat((s.dir() / name).c_str(), &st);
  return st.st_ino;
}

// A run stopped while it waits for more data leaves both earlier files as
// they were: here korvanel.dat is a pipe that gives x and y and then
// nothing, until the run is interrupted as Ctrl-C would.
TEST(Program, RunStoppedWhileReadingKeepsBothFiles) {
  if (!can_start_alone())
    GTEST_SKIP() << "needs a build that runs on its own, not a batch runner";
  Scratch s;
  s.write(report_name, "old report\n");
  s.write(shape_name, "old shape\n");
  Feed feed(s);
  Started run(s);
  feed.first_part();
  EXPECT_EQ(s.read(report_name), "old report\n");
  EXPECT_EQ(s.read(shape_name), "old shape\n");
  run.stop(SIGINT);
  EXPECT_EQ(run.wait(), -1);
  EXPECT_EQ(s.read(report_name), "old report\n");
  EXPECT_EQ(s.read(shape_name), "old shape\n");
}

// Holds the lock that every run takes on the report before it replaces
// its outputs, as a run that is writing them holds it; not passed on to
// the runs started meanwhile, which would keep it held.
class ReportLock {
 public:
  // mode: LOCK_EX, or LOCK_SH, which keeps a run out all the same.
  explicit ReportLock(const Scratch &s, int mode = LOCK_EX)
      : fd_(open((s.dir() / report_name).c_str(), O_RDWR | O_CLOEXEC)) {
    EXPECT_EQ(flock(fd_, mode), 0);
  }
  ~ReportLock() { close(fd_); }
  ReportLock(const ReportLock &) = delete;
  ReportLock &operator=(const ReportLock &) = delete;

 private:
  int fd_;
};

// A run stopped when it is about to write, everything computed, leaves
// both earlier files as they were.  It waits there while another process
// holds the report's lock, exclusive or shared.
TEST(Program, RunStoppedBeforeItWritesKeepsBothFiles) {
  if (!can_start_alone())
    GTEST_SKIP() << "needs a build that runs on its own, not a batch runner";
  for (const int mode : {LOCK_EX, LOCK_SH}) {
    SCOPED_TRACE(mode == LOCK_EX ? "exclusive lock" : "shared lock");
    Scratch s;
    s.write(input_name, cubic_input);
    s.write(report_name, "old report\n");
    s.write(shape_name, "old shape\n");
    const ReportLock lock(s, mode);
    Started run(s);
    ASSERT_TRUE(run.waits_for_lock(inode_of(s, report_name)))
        << "the run ended without waiting for the lock on its outputs";
    EXPECT_EQ(s.read(report_name), "old report\n");
    EXPECT_EQ(s.read(shape_name), "old shape\n");
    run.stop(SIGKILL);
    EXPECT_EQ(s.read(report_name), "old report\n");
    EXPECT_EQ(s.read(shape_name), "old shape\n");
  }
}

// Two runs in one folder at once, on different data: both succeed, and
// the folder holds the whole output of one of them, both files from the
// same run.  The second run starts while the first waits to write.
TEST(Program, TwoRunsAtOnceLeaveTheOutputOfOne) {
  if (!can_start_alone())
    GTEST_SKIP() << "needs a build that runs on its own, not a batch runner";
  // The second run's data: the first's with x and y exchanged.
  const size_t x_end = cubic_input.find('\n') + 1;
  const size_t y_end = cubic_input.find('\n', x_end) + 1;
  const std::string swapped = cubic_input.substr(x_end, y_end - x_end) +
                              cubic_input.substr(0, x_end) +
                              cubic_input.substr(y_end);
  const std::string swapped_report =
      echo(y_echo, x_echo, t_echo) +
      host_text(formula_label() +
                " 2.00 x^3 - 12.25 x^2 +  0.50 x^1 + 150.00 x^0 \n" +
                formula_label() +
                "-4.00 x^3 +  3.00 x^2 -  2.00 x^1 +  1.00 x^0 \n");
  const std::string swapped_shape = host_text(shape_file(cubic_y, cubic_x));
  Scratch s;
  s.write(input_name, cubic_input);
  s.write(report_name, "old report\n");
  s.write(shape_name, "old shape\n");
  std::optional<ReportLock> lock(std::in_place, s);
  Started first(s);
  ASSERT_TRUE(first.waits_for_lock(inode_of(s, report_name)));
  s.write(input_name, swapped);
  Started second(s);
  ASSERT_TRUE(second.waits_for_lock(inode_of(s, report_name)));
  lock.reset();
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(second.wait(), 0);
  const std::optional<std::string> report = s.read(report_name);
  const std::optional<std::string> shape = s.read(shape_name);
  const bool first_whole = report == cubic_report() && shape == cubic_shape();
  const bool second_whole = report == swapped_report && shape == swapped_shape;
  EXPECT_TRUE(first_whole || second_whole)
      << "report:\n"
      << report.value_or("(none)") << "shape:\n"
      << shape.value_or("(none)");
}

// An output that another program shortens while the run, having opened
// it, waits for the lock: the run finds fewer old bytes than the file held
// when it was opened, and replaces both files all the same.
TEST(Program, OutputShortenedWhileTheRunWaitsIsReplaced) {
  if (!can_start_alone())
    GTEST_SKIP() << "needs a build that runs on its own, not a batch runner";
  Scratch s;
  s.write(input_name, cubic_input);
  s.write(report_name, "old report\n");
  s.write(shape_name, "old shape\n" + std::string(1000, 's'));
  std::optional<ReportLock> lock(std::in_place, s);
  Started run(s);
  ASSERT_TRUE(run.waits_for_lock(inode_of(s, report_name)));
  std::filesystem::resize_file(s.dir() / shape_name, 4);
  lock.reset();
  EXPECT_EQ(run.wait(), 0);
  EXPECT_EQ(s.read(report_name), cubic_report());
  EXPECT_EQ(s.read(shape_name), cubic_shape());
}

// A run's standard output that is a pipe already full, as a console or a
// pager that reads nothing for now: the run's first write of its messages
// waits there until the test takes the filler out.
class FullStdout {
 public:
  explicit FullStdout(const Scratch &s) {
    s.make_fifo(stdout_name);
    fd_ =
        open((s.dir() / stdout_name).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
    const std::string page(4096, '.');
    for (ssize_t n; (n = write(fd_, page.data(), page.size())) > 0;)
      filler_ += static_cast<size_t>(n);
    for (ssize_t n; (n = write(fd_, page.data(), 1)) > 0;)
      filler_ += static_cast<size_t>(n);
  }
  ~FullStdout() { close(fd_); }
  FullStdout(const FullStdout &) = delete;
  FullStdout &operator=(const FullStdout &) = delete;
  // Takes the filler out and waits for the run to end; what it wrote.
  std::string drain(Started &run) {
    std::string got;
    char chunk[4096];
    while (got.size() < filler_) {
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n > 0) got.append(chunk, static_cast<size_t>(n));
    }
    run.wait();
    return (got + read_rest(fd_)).substr(filler_);
  }

 private:
  int fd_;
  size_t filler_ = 0;
};

// True while one of the run's descriptors is open on the folder's file
// `name`, as /proc shows them.
bool holds_open(const Started &run, const Scratch &s, const char *name) {
  const std::string file = std::filesystem::canonical(s.dir() / name);
  const std::string fds = "/proc/" + std::to_string(run.pid()) + "/fd";
  for (const auto &fd : std::filesystem::directory_iterator(fds)) {
    std::error_code gone;
    if (std::filesystem::read_symlink(fd.path(), gone) == file) return true;
  }
  return false;
}

// The folder of a run whose message comes after it has replaced both
// outputs: data that cannot be read.
void write_unreadable_run(const Scratch &s) {
  s.write(input_name, "1 2 3");
  s.write(report_name, "old report\n");
  s.write(shape_name, "old shape\n");
}

// What that run leaves: its message, the echo, an empty shape file.
void expect_unreadable_run(const Scratch &s, const std::string &out) {
  EXPECT_EQ(out, message("データが読み込めません", input_name));
  EXPECT_EQ(s.read(report_name),
            echo(" 1.00\t 2.00\t 3.00\t 0.00\t 0.00\t 0.00\t\n", zero_echo,
                 zero_echo));
  EXPECT_EQ(s.read(shape_name), "");
}

// The run lets each file go as soon as it is done with it, not when it
// ends: korvanel.dat once read, before the run waits for the lock; both
// outputs and the lock once replaced, before the message is written,
// which may wait long on a standard output that nobody reads (here a full
// pipe), while another run could already take the lock.
TEST(Program, EachFileIsLetGoOnceTheRunIsDoneWithIt) {
  if (!can_start_alone())
    GTEST_SKIP() << "needs a build that runs on its own, not a batch runner";
  Scratch s;
  write_unreadable_run(s);
  FullStdout out(s);
  std::optional<ReportLock> lock(std::in_place, s);
  Started run(s);
  ASSERT_TRUE(run.waits_for_lock(inode_of(s, report_name)));
  EXPECT_FALSE(holds_open(run, s, input_name));
  lock.reset();
  ASSERT_TRUE(run.waits_in("pipe_write"))
      << "the run ended without writing its message";
  EXPECT_FALSE(holds_open(run, s, report_name));
  EXPECT_FALSE(holds_open(run, s, shape_name));
  const int other = open((s.dir() / report_name).c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0)
      << "the lock is still held while the message waits";
  close(other);
  const std::string said = out.drain(run);
  EXPECT_EQ(run.wait(), 1);
  expect_unreadable_run(s, said);
}

// The same on Windows, through the batch runner: once the message's first
// byte comes, through a pipe that holds no more, another program can open
// either output without sharing, as Excel opens a workbook.
TEST(Program, OutputsAreLetGoBeforeTheMessageOnWindows) {
  if (!windows_host())
    GTEST_SKIP() << "needs the Windows build and its batch runner";
  Scratch s;
  write_unreadable_run(s);
  RunOptions stalled;
  stalled.stall = {report_name, shape_name};
  const Result r = s.run(stalled);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(s.read(".held"), "") << "files still open when the message came";
  expect_unreadable_run(s, r.out);
}

// On Windows, a file held open by another program without sharing, as
// Excel holds a shape file it plots, cannot be opened at all; one mapped
// into memory can be opened for appending but not truncated.  The batch
// runner of the Windows build holds or maps the file while the program
// runs.
struct BusyCase {
  const char *name;
  RunOptions busy;
  const char *file;  // the one the message names
  const char *input;
  std::uintmax_t report_size;  // see write_old_report
  size_t shape_tail;           // 's' after the shape file's line
  bool report_replaced;        // else the report keeps its bytes
};

TEST(Program, FileBusyInAnotherProgramCostsNeitherFile) {
  if (!windows_host())
    GTEST_SKIP() << "needs the Windows build and its batch runner";
  const auto held = [](const char *name) {
    RunOptions o;
    o.hold = name;
    return o;
  };
  const auto mapped = [](const char *name) {
    RunOptions o;
    o.map = name;
    return o;
  };
  const char *const data = cubic_input.c_str();
  const BusyCase cases[] = {
      {"shape file held open", held(shape_name), shape_name, data, 0, 0, false},
      {"report held open", held(report_name), report_name, data, 0, 0, false},
      {"report mapped into memory", mapped(report_name), report_name, data, 0,
       0, false},
      // The new report as long as the old: it need not shrink, and is
      // emptied all the same, as the specified open would.
      {"report mapped, as long as the new one", mapped(report_name),
       report_name, data, cubic_report().size(), 0, false},
      {"shape file mapped into memory", mapped(shape_name), shape_name, data, 0,
       0, false},
      // Named before the data, as it would have been before it was read.
      {"report mapped, data unreadable", mapped(report_name), report_name,
       "1 2 3", 0, 0, false},
      {"shape file mapped, data unreadable", mapped(shape_name), shape_name,
       "1 2 3", 0, 0, false},
      {"shape file mapped, a report of a terabyte", mapped(shape_name),
       shape_name, data, terabyte, 0, false},
      // Both must be cut to the new length: the report, cut first, is put
      // back whole when the shape file cannot be.
      {"shape file mapped, both longer than the new ones", mapped(shape_name),
       shape_name, data, 3000, 1000, false},
      // Too much longer to keep what the cut takes: the report, cut
      // first, holds the new run's output, the shape file its old bytes.
      {"shape file mapped, both far longer than the new ones",
       mapped(shape_name), shape_name, data, 100000, 20000, true},
  };
  for (const BusyCase &k : cases) {
    SCOPED_TRACE(k.name);
    Scratch s;
    s.write(input_name, k.input);
    write_old_report(s, k.report_size);
    const std::string old_shape =
        "old shape\n" + std::string(k.shape_tail, 's');
    s.write(shape_name, old_shape);
    const Result r = s.run(k.busy);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, message("ファイルが作成できません", k.file));
    if (k.report_replaced)
      EXPECT_EQ(s.read(report_name), cubic_report());
    else
      expect_old_report(s, k.report_size);
    EXPECT_EQ(s.read(shape_name), old_shape);
  }
}

// A file in memory sealed against shrinking (memfd_create, F_SEAL_SHRINK),
// reached through its link under /proc, which stays while this lives:
// any program may open and write it, none can cut it.  On Linux only such
// a file refuses the cut of an output open for writing, as one mapped by
// another program does on Windows.
class SealedFile {
 public:
  explicit SealedFile(const std::string &bytes)
      : fd_(memfd_create("old output", MFD_ALLOW_SEALING | MFD_CLOEXEC)) {
    if (fd_ < 0 ||
        write(fd_, bytes.data(), bytes.size()) !=
            static_cast<ssize_t>(bytes.size()) ||
        fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK) != 0)
      throw std::runtime_error(std::string("sealed file: ") +
                               std::strerror(errno));
  }
  ~SealedFile() { close(fd_); }
  SealedFile(const SealedFile &) = delete;
  SealedFile &operator=(const SealedFile &) = delete;
  std::string link() const {
    return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd_);
  }

 private:
  int fd_;
};

// Three of the cases of a file mapped under Windows, on Linux: the
// output that cannot be cut is named, and every old byte kept is put back.
struct SealedCase {
  const char *name;
  const char *sealed;          // the output that cannot be cut
  std::uintmax_t report_size;  // see write_old_report
  size_t shape_tail;           // 's' after the shape file's line
  bool report_replaced;        // else the report keeps its bytes
};

TEST(Program, OutputThatCannotBeCutCostsNeitherFile) {
  if (windows_host()) GTEST_SKIP() << "Windows' is a file mapped into memory";
  const SealedCase cases[] = {
      {"report longer than the new one", report_name, 3000, 0, false},
      // The report, cut first, is put back whole when the shape file
      // cannot be cut.
      {"shape file, both longer than the new ones", shape_name, 3000, 1000,
       false},
      // Too much longer to keep what the cut takes: the report, cut
      // first, holds the new run's output, the shape file its old bytes.
      {"shape file, both far longer than the new ones", shape_name, 100000,
       20000, true},
  };
  for (const SealedCase &k : cases) {
    SCOPED_TRACE(k.name);
    Scratch s;
    s.write(input_name, cubic_input);
    write_old_report(s, k.report_size);
    const std::string old_shape =
        "old shape\n" + std::string(k.shape_tail, 's');
    s.write(shape_name, old_shape);
    const SealedFile sealed(s.read(k.sealed).value_or(""));
    std::filesystem::remove(s.dir() / k.sealed);
    s.link(k.sealed, sealed.link().c_str());
    const Result r = s.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, message("ファイルが作成できません", k.sealed));
    if (k.report_replaced)
      EXPECT_EQ(s.read(report_name), cubic_report());
    else
      expect_old_report(s, k.report_size);
    EXPECT_EQ(s.read(shape_name), old_shape);
  }
}

// A full device behind an output costs the other nothing, of any size:
// a report of a terabyte, which the run cannot keep in memory, is left
// as it was (a longer report that the run cuts and puts back is in the
// failures' table).
TEST(Program, OutputOnAFullDeviceCostsAHugeReportNothing) {
  Scratch s;
  s.write(input_name, cubic_input);
  write_old_report(s, terabyte);
  s.link(shape_name, "/dev/full");
  const Result r = s.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, message("ファイルが作成できません", shape_name));
  expect_old_report(s, terabyte);
}

// A disk that fills while the run writes: each output keeps its old bytes
// where they fit, and the message names the file that did not.  The disk
// is as full as a file size limit makes it: the report's new bytes fit
// and the shape file's do not, or not even the report's.
struct FullDiskCase {
  const char *name;
  std::string old_report;
  long long limit;
  const char *lost;
};

TEST(Program, DiskFullWhileWritingKeepsBothOldFiles) {
  if (!can_start_alone())
    GTEST_SKIP() << "a file size limit needs a build that runs on its own";
  const long long report = static_cast<long long>(cubic_report().size());
  const long long shape = static_cast<long long>(cubic_shape().size());
  ASSERT_LT(report + 1, shape);
  const std::string longer(static_cast<size_t>(report + 1), 'r');
  const FullDiskCase cases[] = {
      {"the shape file, once the report is written", "old report\n", report,
       shape_name},
      {"the shape file, a longer report written over", longer, report + 1,
       shape_name},
      {"the report itself", "old report\n", report - 1, report_name},
  };
  for (const FullDiskCase &k : cases) {
    SCOPED_TRACE(k.name);
    Scratch s;
    s.write(input_name, cubic_input);
    s.write(report_name, k.old_report);
    s.write(shape_name, "old shape\n");
    RunOptions full;
    full.file_size_limit = k.limit;
    const Result r = s.run(full);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, message("ファイルが作成できません", k.lost));
    EXPECT_EQ(s.read(report_name), k.old_report);
    EXPECT_EQ(s.read(shape_name), "old shape\n");
  }
}

// A write lost on a full device where its last line or byte is the one
// that does not fit a 4096-byte buffer: a failure all the same, and the
// other output keeps its bytes.
struct LostWriteCase {
  const char *name;
  const char *input;
  const char *lost;  // the file on the full device
  const char *kept;  // the other, which keeps its bytes
};

const LostWriteCase lost_write_cases[] = {
    // Every sample 1e91: each shape line is about 200 bytes, and the first
    // 20 lines fit the 4096-byte buffer, the 21st does not.
    {"the shape file's last line",
     "1e91 1e91 1e91 1e91 1e91 1e91\n"
     "1e91 1e91 1e91 1e91 1e91 1e91\n"
     "0 0.2 0.4 0.6 0.8 1\n",
     shape_name, report_name},
    // A report of 4097 bytes: the x echo takes 6 * 290 bytes, the y echo
    // 6 * 110, and the formulas the rest; its final line end is the byte
    // that does not fit.
    {"the report's final line end",
     "1e285 1e285 1e285 1e285 1e285 1e285\n"
     "1e105 1e105 1e105 1e105 1e105 1e105\n"
     "0 0.2 0.4 0.6 0.8 1\n",
     report_name, shape_name},
};

TEST(Program, WriteLostInsideTheBufferIsAFailure) {
  for (const LostWriteCase &k : lost_write_cases) {
    SCOPED_TRACE(k.name);
    Scratch s;
    s.write(input_name, k.input);
    s.link(k.lost, "/dev/full");
    s.write(k.kept, "old bytes\n");
    const Result r = s.run();
    EXPECT_EQ(r.status, 1);
    // Equal samples of this size leave rounding noise of about 10^-15 of
    // them in the lower coefficients, where the exact fit has 0: the run
    // says so before it names the lost file.
    EXPECT_EQ(r.out,
              imprecise_line() + message("ファイルが作成できません", k.lost));
    EXPECT_EQ(s.read(k.kept), "old bytes\n");
  }
}

// A number too large for a double is read as infinity: the run goes on,
// echoes it as inf, says that a printed number may be wrong, and fits y
// as ever.
TEST(Program, NumberTooLargeForADoubleIsInfinity) {
  Scratch s;
  s.write(input_name, "1e999" + cubic_input.substr(1));
  const Result r = s.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, imprecise_line());
  const std::string report = s.read(report_name).value_or("");
  const std::string echoes =
      echo("  inf\t 0.79\t 0.62\t 0.25\t-0.50\t-2.00\t\n", y_echo, t_echo);
  EXPECT_EQ(report.substr(0, echoes.size()), echoes);
  const std::string y_line = host_text(
      formula_label() + " 2.00 x^3 - 12.25 x^2 +  0.50 x^1 + 150.00 x^0 \n");
  ASSERT_GE(report.size(), y_line.size());
  EXPECT_EQ(report.substr(report.size() - y_line.size()), y_line);
}

// Six equal t.  Where the powers of t are exact in binary (1, 0.5, 2), every
// sum of the normal matrix is 6 t^k exactly, so the first elimination
// step leaves the second pivot exactly zero and the third 0/0: one
// warning per fit and nan everywhere.  Where they are not (0.3), rounding
// leaves the later pivots tiny but not zero: a fit warns at both steps,
// and the numbers are finite and meaningless.  Either way the line on
// fewer than four distinct t follows.
struct EqualTCase {
  const char *t;        // written six times
  const char *echoed;   // as the report echoes it
  int least, most;      // singular-matrix warnings of the whole run
  bool nan_throughout;  // else every number finite
};

TEST(Program, SixEqualTWarnAndStillFinish) {
  const EqualTCase cases[] = {
      {"1", " 1.00", 2, 2, true},
      {"0.5", " 0.50", 2, 2, true},
      {"2", " 2.00", 2, 2, true},
      {"0.3", " 0.30", 3, 4, false},
  };
  for (const EqualTCase &k : cases) {
    SCOPED_TRACE(k.t);
    const std::string t = k.t;
    Scratch s;
    s.write(input_name,
            "1 0.7890625 0.625 0.25 -0.5 -2\n"
            "150 149.875 149.390625 147.4375 144.328125 140.25\n" +
                t + " " + t + " " + t + " " + t + " " + t + " " + t + "\n");
    const Result r = s.run();
    EXPECT_EQ(r.status, 0);
    const int warnings = count(r.out, host_text(singular_warning()));
    EXPECT_GE(warnings, k.least);
    EXPECT_LE(warnings, k.most);
    std::string want_out;
    for (int w = 0; w < warnings; ++w) want_out += singular_warning();
    EXPECT_EQ(r.out, host_text(want_out) + not_unique_line());
    const std::string report = s.read(report_name).value_or("");
    std::string echoed_t;
    for (int i = 0; i < n_samples; ++i)
      echoed_t += k.echoed + std::string("\t");
    const std::string echoes = echo(x_echo, y_echo, echoed_t + "\n");
    EXPECT_EQ(report.substr(0, echoes.size()), echoes);
    const std::string shape = s.read(shape_name).value_or("");
    EXPECT_EQ(count(shape, host_text("\n")), n_points);
    const size_t formulas = report.find(formula_label());
    ASSERT_NE(formulas, std::string::npos);
    EXPECT_EQ(count(report.substr(formulas), formula_label()), 2);
    if (k.nan_throughout) {
      EXPECT_EQ(count(report.substr(formulas), "nan x^"), 8);
      EXPECT_EQ(count(shape, "nan"), 42);
    } else {
      EXPECT_EQ(count(report + shape, "nan"), 0);
      EXPECT_EQ(count(report + shape, "inf"), 0);
    }
    // Which NaN the processor passes on, and with which sign, is its own:
    // none is written with a sign.
    EXPECT_EQ(count(report + shape, "-nan"), 0);
  }
}

}  // namespace
