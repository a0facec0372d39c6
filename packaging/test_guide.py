#!/usr/bin/env python3
"""Tests of guide.py: its layout rules on small paragraphs whose break
falls where a rule decides, and on the guide it makes of README.ja.md.

    test_guide.py README.ja.md
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guide  # noqa: E402

A = "あ"  # two columns; 39 of them leave two columns on a line of 80


def laid_out(markdown):
    """The guide's lines for a paragraph, the title and its rule aside."""
    return guide.convert(markdown, "1.0").splitlines()[3:]


class LineBreaks(unittest.TestCase):
    # Each paragraph, and the lines it must become: the break falls where
    # the rule named decides it.
    cases = [
        ("a quoted name moves whole",
         A * 36 + "「ファイルを選択」を押します。",
         [A * 36, "「ファイルを選択」を押します。"]),
        ("a product stays with its version",
         A * 36 + "Windows 11では",
         [A * 36, "Windows 11では"]),
        ("a number stays with its unit",
         A * 39 + "16進数です。",
         [A * 39, "16進数です。"]),
        ("a number with a spaced unit",
         A * 38 + "64 KiBまで",
         [A * 38, "64 KiBまで"]),
        ("a mark that may not start a line takes the piece before it along",
         A * 39 + "い。",
         [A * 39, "い。"]),
        ("a closing bracket and a full stop go together with what they close",
         A * 38 + "（い）。",
         [A * 38, "（い）。"]),
        ("an opening bracket never ends a line",
         A * 39 + "（い）",
         [A * 39, "（い）"]),
        ("code is set apart from the prose by blanks",
         "欠けた値を`NA`や`-`と書いている",
         ["欠けた値を NA や - と書いている"]),
        ("but not from full-width marks",
         "（`NA`）、`-`。",
         ["（NA）、-。"]),
        ("code moves whole, path and all",
         A * 30 + "`%USERPROFILE%\\OneDrive\\Documents`にあります。",
         [A * 30, "%USERPROFILE%\\OneDrive\\Documents にあります。"]),
        ("powers Notepad's fonts lack are written in words",
         "2⁻⁵⁰より小さい。t⁰～t⁶。t²とt³はそのまま。",
         ["2の−50乗より小さい。tの0乗～tの6乗。t²とt³はそのまま。"]),
        ("code that looks like bold stays code",
         "gnuplot（`**`）と**太字**",
         ["gnuplot（**）と太字"]),
        ("code wider than a line is cut after a blank of its own",
         "`" + "word " * 20 + "`",
         [("word " * 16).rstrip(), ("word " * 4).rstrip()]),
        ("a piece wider than a line is cut, at a place a line may start",
         "`" + "x" * 100 + "`",
         ["x" * 80, "x" * 20]),
        ("a line of exactly 80 columns stays whole",
         A * 40,
         [A * 40]),
        ("code of exactly two lines fills both, and the prose starts the next",
         "`" + "x" * 160 + "`と書きます。",
         ["x" * 80, "x" * 80, "と書きます。"]),
        ("a mark after code cut across lines takes the code's last character along",
         "`" + "x" * 80 + "`、です。",
         ["x" * 79, "x、です。"]),
    ]

    def test_paragraphs(self):
        for name, markdown, lines in self.cases:
            with self.subTest(name):
                self.assertEqual(laid_out(markdown), lines)


class Blocks(unittest.TestCase):
    def test_headings_and_table_entries_have_marks_of_their_own(self):
        self.assertEqual(laid_out("### 見出し\n\n| 項目 | 意味 |\n|---|---|\n| `a` | い |\n"),
                         ["■ 見出し", "", "● a", "  意味：い"])

    def test_a_long_entry_starts_beside_its_mark(self):
        self.assertEqual(laid_out("| 項目 | 意味 |\n|---|---|\n| `" + A * 45 + "` | い |\n"),
                         ["● " + A * 38, "  " + A * 7, "  意味：い"])

    def test_code_blocks_have_their_tabs_expanded(self):
        self.assertEqual(laid_out("```\n 0.00\t 1.10\t\n```\n"), ["   0.00    1.10"])


class TheGuide(unittest.TestCase):
    def test_the_guide_of_the_readme_keeps_every_rule(self):
        with open(README, encoding="utf-8") as f:
            markdown = f.read()
        self.assertEqual(guide.layout_faults(markdown, "1.0", guide.convert(markdown, "1.0")), [])

    def test_a_line_as_wide_as_notepad_is_no_fault(self):
        self.assertEqual(guide.layout_faults(A * 40, "1.0", A * 40 + "\n"), [])
        self.assertEqual(guide.layout_faults(A * 40 + "x", "1.0", A * 40 + "x\n"),
                         [f"wider than 80 columns: {A * 40}x"])

    def test_the_rules_catch_a_faulty_layout(self):
        markdown = "「ファイルを選択」を押します。`abc`と書きます。"
        faulty = "「ファイ\nルを選択」を押します。abcと書きます\n。"
        self.assertEqual(guide.layout_faults(markdown, "1.0", faulty),
                         ["code run into the prose: ルを選択」を押します。abcと書きます",
                          "cut across lines: 「ファイルを選択」",
                          "starts with 。: 。"])


if __name__ == "__main__":
    README = sys.argv.pop(1)
    unittest.main()
