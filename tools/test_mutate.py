#!/usr/bin/env python3
"""Tests of mutate.py: which lines of a diff it takes, the mutants it makes
of one line in each language (none in comments, strings, templates'
brackets or declarators), and its sampling.

    test_mutate.py
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mutate  # noqa: E402


def mutated(path, text):
    """Every mutant of the one-line source, as the line it becomes."""
    return {m.apply(text).strip() for m in mutate.mutants_of(path, text)} - {text.strip()}


class ChangedLines(unittest.TestCase):
    def test_added_lines_of_each_file(self):
        diff = "\n".join([
            "diff --git a/src/a.cpp b/src/a.cpp",
            "--- a/src/a.cpp",
            "+++ b/src/a.cpp",
            "@@ -3,0 +4,2 @@ int f()",      # two lines added after line 3
            "+x",
            "+y",
            "@@ -10,2 +11,0 @@",            # two removed: nothing to mutate
            "-z",
            "-w",
            "@@ -20 +19 @@",                # one changed, no counts
            "-old",
            "+new",
            "diff --git a/web/b.js b/web/b.js",
            "--- /dev/null",
            "+++ b/web/b.js",
            "@@ -0,0 +1,3 @@",
            "+a", "+b", "+c",
            "diff --git a/cmake/gone.py b/cmake/gone.py",
            "--- a/cmake/gone.py",
            "+++ /dev/null",
            "@@ -1,2 +0,0 @@",
            "-a", "-b",
        ])
        self.assertEqual(mutate.changed_lines(diff),
                         {"src/a.cpp": {4, 5, 19}, "web/b.js": {1, 2, 3}})


class Operators(unittest.TestCase):
    # (file, line, the lines its mutants make), worked out by hand.
    CASES = [
        # Comments are left alone; a statement goes whole.
        ("a.cpp", "s = a + b;  // a < b\n",
         {"s = a - b;  // a < b", "// a < b"}),
        # A comparison turned and its boundary moved; the if's body removed;
        # the constant plus and minus one and zero.
        ("a.cpp", "if (i < n) k += 2;\n",
         {"if (i <= n) k += 2;", "if (i >= n) k += 2;", "if (i < n) k -= 2;",
          "if (i < n) k += 3;", "if (i < n) k += 1;", "if (i < n) k += 0;", "if (i < n) ;"}),
        # Template brackets, a declarator's star and a string are no
        # operators; a definition's parameters are not swapped.
        ("a.cpp", "std::array<double, 6> v{};\n",
         {"std::array<double, 7> v{};", "std::array<double, 5> v{};",
          "std::array<double, 0> v{};"}),
        ("a.cpp", 'const FILE *f = open(a, "r");\n', {'const FILE *f = open("r", a);'}),
        ("a.cpp", "fit_doubt doubt(const double (&x)[n], const double (&y)[n]);\n", set()),
        ("a.cpp", "double two(double a, double b) { return a && !b; }\n",
         {"double two(double a, double b) { return a || !b; }",
          "double two(double a, double b) { return a && b; }"}),
        # A sign dropped; a hexadecimal float moved by one.
        ("a.cpp", "x = -0x1p-1;\n", {"x = 0x1p-1;", "x = -1.5;", "x = -(-0.5);", "x = -0.0;", ""}),
        # JavaScript: a regular expression and a template literal are
        # strings; its strict comparisons; BigInt constants keep their n.
        ("a.js", "s.replace(/a+b/g, `${c - d}`);\n", {"s.replace(`${c - d}`, /a+b/g);", ""}),
        ("a.js", "if (a === 1n) b = c / d;\n",
         {"if (a !== 1n) b = c / d;", "if (a === 2n) b = c / d;", "if (a === 0n) b = c / d;",
          "if (a === 1n) b = c * d;", "if (a === 1n) ;"}),
        # Python: membership and negation; an augmented assignment and a
        # call's arguments; a plain assignment to a name is not removed.
        ("a.py", "if x in ys and not z:\n    pass\n",
         {"if x not in ys and not z:\n    pass", "if x in ys or not z:\n    pass",
          "if x in ys and z:\n    pass"}),
        ("a.py", "total += f(a, b)\n", {"total -= f(a, b)", "total += f(b, a)", "pass"}),
        ("a.py", "x = 'a' % 1\n", {"x = 'a' % 2", "x = 'a' % 0"}),
        # A generator's commas are not the call's.
        ("a.py", 'f("".join(c for k, c in parts), 1)\n',
         {'f(1, "".join(c for k, c in parts))', 'f("".join(c for k, c in parts), 2)',
          'f("".join(c for k, c in parts), 0)', "pass"}),
    ]

    def test_mutants_of_one_line(self):
        for path, text, expected in self.CASES:
            with self.subTest(path=path, text=text):
                self.assertEqual(mutated(path, text), expected)


class Sampling(unittest.TestCase):
    def test_a_few_of_a_line_of_many_kinds_the_same_each_time(self):
        text = "if (a < b && c > 1) f(x - y, -z);\n"
        picks = [[(m.kind, m.apply(text)) for m in mutate.select("src/a.cpp", text, {1}, 3)]
                 for _ in range(2)]
        self.assertEqual(picks[0], picks[1])
        self.assertEqual(len(picks[0]), 3)
        self.assertEqual(len({kind for kind, _ in picks[0]}), 3)
        self.assertGreater(len(mutate.select("src/a.cpp", text, {1}, 0)), 3)
        self.assertEqual(mutate.select("src/a.cpp", text, {2}, 0), [])


class WindowsOnly(unittest.TestCase):
    def test_lines_under_win32(self):
        text = "\n".join(["a", "#ifdef _WIN32", "w", "#if X", "wx", "#endif", "#else", "l",
                          "#endif", "#ifndef _WIN32", "l2", "#else", "w2", "#endif", "b"])
        self.assertEqual(mutate.windows_lines(text), {3, 5, 13})


if __name__ == "__main__":
    unittest.main()
