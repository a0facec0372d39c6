#!/usr/bin/env python3
"""Tests of guide.py: its layout rules on small paragraphs whose break
falls where a rule decides, and on the guide it makes of README.ja.md;
the checks of those rules on small guides; the script as the build runs it.

    test_guide.py README.ja.md
"""
import os
import subprocess
import sys
import tempfile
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
        ("a number with a spaced unit of gibibytes",
         A * 38 + "4 GiBまで",
         [A * 38, "4 GiBまで"]),
        ("a mark that may not start a line takes the piece before it along",
         A * 39 + "い。です",
         [A * 39, "い。です"]),
        ("a closing bracket and a full stop go together with what they close",
         A * 38 + "（い）。かきくけこ",
         [A * 38, "（い）。かきくけこ"]),
        ("an opening bracket never ends a line",
         A * 39 + "（い）かきく",
         [A * 39, "（い）かきく"]),
        ("code is set apart from the prose by blanks",
         "欠けた値を`NA`や`-`と書いている",
         ["欠けた値を NA や - と書いている"]),
        ("but not from full-width marks",
         "（`NA`）、`-`。",
         ["（NA）、-。"]),
        ("code moves whole, path and all",
         A * 30 + "`%USERPROFILE%\\OneDrive\\Documents`にあります。",
         [A * 30, "%USERPROFILE%\\OneDrive\\Documents にあります。"]),
        ("powers lose their superscripts: a number's in words, a variable's as the report writes them",
         "2⁻⁵⁰より小さい。10⁻¹⁴倍。t⁰～t⁶。0.46t³とR²。",
         ["2の−50乗より小さい。10の−14乗倍。t^0～t^6。0.46t^3とR^2。"]),
        ("a range of powers stays whole",
         A * 35 + "（t⁰～t⁶）",
         [A * 35, "（t^0～t^6）"]),
        ("the copyright notice stays whole",
         A * 20 + "。Copyright (c) 2026 the cubicfit authors.",
         [A * 20 + "。", "Copyright (c) 2026 the cubicfit authors."]),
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
        ("code wider than a line is cut after the last blank that fits",
         "`" + " ".join(["words"] * 20) + "`",
         [" ".join(["words"] * 13), " ".join(["words"] * 7)]),
        ("a blank that ends a full line is dropped, and wide code starts the next",
         A * 40 + " `" + "x" * 100 + "`",
         [A * 40, "x" * 80, "x" * 20]),
        ("code wider than two lines in a list item keeps the item's indent",
         "- `" + "x" * 200 + "`",
         ["・" + "x" * 78, "  " + "x" * 78, "  " + "x" * 44]),
        ("code filling a list item's two lines exactly leaves no empty line before the next item",
         "- `" + "x" * 156 + "`\n- 次\n",
         ["・" + "x" * 78, "  " + "x" * 78, "・次"]),
        ("code wider than a line in a numbered item fits beside the number",
         "1. `" + "x" * 100 + "`",
         ["1. " + "x" * 77, "   " + "x" * 23]),
        ("a short last line takes the word before it, with the blank between",
         A * 37 + " word あい",
         [A * 37, "word あい"]),
        ("short bracketed ASCII stays whole",
         A * 38 + "[0, 1]の",
         [A * 38, "[0, 1]の"]),
        ("a product's name of two words stays whole",
         A * 36 + "Firefox ESRで",
         [A * 36, "Firefox ESRで"]),
        ("a signed number stays with its unit",
         A * 37 + "-64 KiBまで",
         [A * 37, "-64 KiBまで"]),
        ("code wider than a line in an item numbered 10 or more fits beside its wider number",
         "10. `" + "x" * 100 + "`",
         ["10. " + "x" * 76, "   " + "x" * 24]),
        ("code whose blank falls just past a full line is not cut again at that blank, which would leave an empty line",
         "`" + "x" * 80 + " " + "y" * 100 + "`",
         ["x" * 80, " " + "y" * 79, "y" * 21]),
        ("<バージョン> is the version",
         "`cubicfit-<バージョン>-win64.zip`を展開します。",
         ["cubicfit-1.0-win64.zip を展開します。"]),
    ]

    def test_paragraphs(self):
        for name, markdown, lines in self.cases:
            with self.subTest(name):
                self.assertEqual(laid_out(markdown), lines)


class Blocks(unittest.TestCase):
    def test_headings_and_table_entries_have_marks_of_their_own(self):
        self.assertEqual(laid_out("### 見出し\n\n| 項目 | 意味 |\n|---|---|\n| `a` | い |\n"),
                         ["■ 見出し", "", "● a", "  意味：い"])

    def test_a_long_entry_starts_beside_its_mark_and_hangs_under_its_text(self):
        self.assertEqual(laid_out("| 項目 | 意味 |\n|---|---|\n| `" + A * 45 + "` | い |\n"),
                         ["● " + A * 38, "   " + A * 7, "  意味：い"])

    def test_a_column_that_sets_one_value_in_brackets_sets_them_all(self):
        self.assertEqual(laid_out("| 書き方 | 値 |\n|---|---|\n| `-nan` | ` -nan`、読める |\n"
                                  "| `9e15` | `9000000000000000.00`、読める |\n"),
                         ["● -nan", "  値：「 -nan」、読める", "",
                          "● 9e15", "  値：「9000000000000000.00」、読める"])

    def test_headings_are_underlined(self):
        self.assertEqual(laid_out("## 使い方\n\n本文。\n"), ["使い方", "------", "", "本文。"])

    def test_list_items_keep_their_depth_and_numbers(self):
        self.assertEqual(laid_out("- 一つ目\n  - 入れ子\n- 二つ目\n\n1. 手順\n2. 次\n"),
                         ["・一つ目", "  ・入れ子", "・二つ目", "", "1. 手順", "2. 次"])

    def test_code_blocks_have_their_tabs_expanded(self):
        self.assertEqual(laid_out("```\n 0.00\t 1.10\t\n```\n"), ["   0.00    1.10"])


class Words(unittest.TestCase):
    # Each paragraph, and the lines it must become: the piece that would
    # cross the width moves whole to the next line.
    cases = [
        ("a range moves whole, with its variable",
         A * 33 + "、t = 20～25では",
         [A * 33 + "、", "t = 20～25では"]),
        ("a katakana word moves whole",
         A * 36 + "エクスプローラー",
         [A * 36, "エクスプローラー"]),
        ("a term of katakana words moves whole",
         A * 33 + "コマンド プロンプト",
         [A * 33, "コマンド プロンプト"]),
        ("a word of katakana and kanji moves whole",
         A * 38 + "メモ帳",
         [A * 38, "メモ帳"]),
        ("a word of kanji, digits and katakana moves whole",
         A * 37 + "終了コード",
         [A * 37, "終了コード"]),
        ("a menu path moves whole",
         A * 30 + "「表示」→「表示」→「ファイル名拡張子」",
         [A * 30, "「表示」→「表示」→「ファイル名拡張子」"]),
        ("a number stays with a counter that starts with kana",
         A * 38 + "2か所です。",
         [A * 38, "2か所です。"]),
        ("a number stays with a counter that ends with kana",
         A * 38 + "2通りです。",
         [A * 38, "2通りです。"]),
        ("a number stays with a counter of two kanji",
         A * 38 + "20桁目です。",
         [A * 38, "20桁目です。"]),
        ("a number and the つ it counts stay together",
         A * 39 + "1つ",
         [A * 38, "あ1つ"]),
        ("bytes in hexadecimal stay together",
         A * 37 + "EF BB BF",
         [A * 37, "EF BB BF"]),
        ("a formula in brackets stays whole",
         A * 37 + "(u − a)",
         [A * 37, "(u − a)"]),
        ("a last line of one or two characters takes pieces from the line before",
         A * 40 + "す。",
         [A * 38, "ああす。"]),
        ("so does a last line of two kana and a full stop",
         A * 39 + "ます。",
         [A * 38, "あます。"]),
        ("a long message is cut after its last 。 that fits",
         "`" + A * 30 + "。" + "い" * 30 + "`",
         [A * 30 + "。", "い" * 30]),
        ("code that starts with a blank is set in 「」",
         "最高次の項では`  nan`）。",
         ["最高次の項では「  nan」）。"]),
        ("so is code that holds a run of blanks, which the prose's would blur",
         "0の係数は`-  0.00`になり、`-1.63 x^3 +  4.69 x^2`と書きます。",
         ["0の係数は「-  0.00」になり、「-1.63 x^3 +  4.69 x^2」と書きます。"]),
        ("code with single blanks stays set apart by blanks",
         "たとえば`0 0 0.5 0.5 1 1`のように",
         ["たとえば 0 0 0.5 0.5 1 1 のように"]),
        ("a message is cut after its 。 even where that leaves two characters",
         "`い。" + "う" * 45 + "`",
         ["い。", "う" * 40, "う" * 5]),
        ("a piece cut into four lines",
         "`" + "x" * 280 + "`",
         ["x" * 80, "x" * 80, "x" * 80, "x" * 40]),
        ("a list item's number keeps a piece beside it",
         "10. " + "a" * 74 + " bc",
         ["10. " + "a" * 74, "   bc"]),
        ("so does one character with the marks that close it",
         A * 39 + "ん）。",
         [A * 37, "ああん）。"]),
        ("and two with them",
         A * 38 + "せん）。",
         [A * 37, "あせん）。"]),
        ("a short last line takes its pieces from the line just before it",
         A * 80 + "す。",
         [A * 40, A * 38, "ああす。"]),
        ("pieces moved down keep the blank between them",
         "a" * 39 + " " + "b" * 38 + " cd",
         ["a" * 39, "b" * 38 + " cd"]),
        ("a short last line stays where the piece before would not fit beside it",
         "a " + "x" * 78 + " bc",
         ["a " + "x" * 78, "bc"]),
    ]

    def test_paragraphs(self):
        for name, markdown, lines in self.cases:
            with self.subTest(name):
                self.assertEqual(laid_out(markdown), lines)

    def test_the_title_has_no_blank_beside_its_brackets(self):
        self.assertEqual(guide.convert("", "1.0").splitlines()[0],
                         "cubicfit 1.0（Windows版）はじめにお読みください")


class NoFalseFaults(unittest.TestCase):
    def test_a_sentence_too_wide_for_a_line_with_its_mark_may_be_cut(self):
        markdown = "| 項目 | 意味 |\n|---|---|\n| `" + A * 39 + "。" + "い" * 5 + "。` | う |\n"
        self.assertEqual(guide.layout_faults(markdown, "1.0", guide.convert(markdown, "1.0")), [])


class Faults(unittest.TestCase):
    # A README, a guide made of it with one fault put back, and the fault
    # that layout_faults must name.
    cases = [
        ("a range cut", "t = 20～25です。", "t = 20\n～25です。",
         "cut across lines: t = 20～25"),
        ("a katakana word cut", "エクスプローラーで開きます。", "エクスプロー\nラーで開きます。",
         "cut across lines: エクスプローラー"),
        ("a term cut", "メモ帳で開きます。", "メ\nモ帳で開きます。",
         "cut across lines: メモ帳"),
        ("a menu path cut", "「表示」→「ファイル名拡張子」です。", "「表示」→\n「ファイル名拡張子」です。",
         "cut across lines: 「表示」→「ファイル名拡張子」"),
        ("a number cut from its counter", "2通りに読め、20桁目で丸めます。",
         "2通\nりに読め、20桁\n目で丸めます。", "cut across lines: 2通り"),
        ("a last line of two characters", "あいうえおかきくけこ。", "あいうえおかきくけ\nこ。",
         "a short last line: こ。"),
        ("a last line of one character and its marks", "あいうえおかきくけこ）。",
         "あいうえおかきくけ\nこ）。", "a short last line: こ）。"),
        ("a last line of two kana and a full stop", "表示されません。", "表示されま\nせん。",
         "a short last line: せん。"),
        ("a number cut from its unit at the blank between them", "4 GiB以上です。", "4\nGiB以上です。",
         "cut across lines: 4 GiB"),
        ("a product cut from its version", "gnuplot 5.2以降で", "gnuplot\n5.2以降で",
         "cut across lines: gnuplot 5.2"),
        ("a term of two words cut at its blank", "コマンド プロンプトで", "コマンド\nプロンプトで",
         "cut across lines: コマンド プロンプト"),
        ("the copyright notice cut", "Copyright (c) 2026 the cubicfit authors.",
         "Copyright (c) 2026 the cubicfit\nauthors.", "cut across lines: Copyright (c) 2026 the cubicfit authors."),
        ("a blank after a full-width bracket", "", "cubicfit 1.0（Windows版） はじめに",
         "a blank beside a full-width bracket: cubicfit 1.0（Windows版） はじめに"),
        ("a double blank line in the README", "あ。\n\n\nい。", "あ。\n\nい。",
         "a double blank line in the README after: あ。"),
        ("a full-width bracket in code", "`C:\\Users\\（ユーザー名）`", "C:\\Users\\（ユーザー名）",
         "a full-width bracket in code: C:\\Users\\（ユーザー名）"),
        ("code that starts with a blank run into the prose", "では`  nan`。", "では   nan。",
         "code that starts with a blank, not in 「」:   nan"),
        ("code that holds a run of blanks set apart by blanks only", "係数は`-  0.00`です。",
         "係数は -  0.00 です。", "code that holds a run of blanks, not in 「」: -  0.00"),
        ("a long message cut inside a sentence",
         "`" + "あ" * 30 + "。" + "い" * 30 + "。`", "あ" * 30 + "。" + "い" * 9 + "\n" + "い" * 21 + "。",
         "cut inside a sentence: " + "い" * 30 + "。"),
        ("a piece of 72 columns, the widest held whole, cut", "`" + "x" * 72 + "`", "x" * 40 + "\n" + "x" * 32,
         "cut across lines: " + "x" * 72),
    ]

    def test_each_fault_is_named(self):
        for name, markdown, faulty, fault in self.cases:
            with self.subTest(name):
                self.assertIn(fault, guide.layout_faults(markdown, "1.0", faulty))


class TheGuide(unittest.TestCase):
    def test_the_guide_of_the_readme_keeps_every_rule(self):
        with open(README, encoding="utf-8") as f:
            markdown = f.read()
        self.assertEqual(guide.layout_faults(markdown, "1.0", guide.convert(markdown, "1.0")), [])

    # The README, a guide made of it by hand, and the faults of that guide.
    rules = [
        (A * 40, A * 40, []),
        (A * 40 + "x", A * 40 + "x", [f"wider than 80 columns: {A * 40}x"]),
        ("a\tb", "a\tb", ["a tab: a\tb"]),
        ("t⁴とt²", "t⁴とt²", ["a superscript: t⁴とt²"]),
        ("R²", "R²", ["a superscript: R²"]),
        ("```\n1 2\n3 4\n```\n`2 3`と書く", "  1 2\n  3 4\n\n2 3 と書く", []),
        ("あいう（えおかきく）", "あいう（\nえおかきく）", ["ends with （: あいう（"]),
        ("`NA`と書く", "NAと書く", []),
        ("`abc`と書く", "abcと書く", ["code run into the prose: abcと書く"]),
        ("書く`abc`", "書くabc", ["code run into the prose: 書くabc"]),
        ("```\nabc\n```\n`abc`と書く", "  abc\n\nabcと書く", ["code run into the prose: abcと書く"]),
        ("`cubicfit-<バージョン>-win64.zip`を展開", "cubicfit-1.0-\nwin64.zip を展開",
         ["cut across lines: cubicfit-1.0-win64.zip"]),
    ]

    def test_each_rule_of_the_layout(self):
        for markdown, laid, faults in self.rules:
            with self.subTest(laid):
                self.assertEqual(guide.layout_faults(markdown, "1.0", laid), faults)

    def test_the_rules_catch_a_faulty_layout(self):
        markdown = "「ファイルを選択」を押します。`abc`と書きます。"
        faulty = "「ファイ\nルを選択」を押します。abcと書きます\n。"
        self.assertEqual(guide.layout_faults(markdown, "1.0", faulty),
                         ["code run into the prose: ルを選択」を押します。abcと書きます",
                          "cut across lines: 「ファイルを選択」",
                          "cut across lines: ファイル",
                          "starts with 。: 。"])



class Script(unittest.TestCase):
    def make(self, markdown):
        """guide.py run on a README: its status, what it said, and the guide
        it wrote (None: none)."""
        with tempfile.TemporaryDirectory() as scratch:
            readme, made = os.path.join(scratch, "README.ja.md"), os.path.join(scratch, "guide.txt")
            with open(readme, "w", encoding="utf-8") as f:
                f.write(markdown)
            ran = subprocess.run([sys.executable, guide.__file__, "--version", "1.0", readme, made],
                                 capture_output=True, text=True)
            if not os.path.exists(made):
                return ran.returncode, ran.stderr, None
            with open(made, "rb") as f:
                return ran.returncode, ran.stderr, f.read()

    def test_the_guide_has_a_byte_order_mark_and_windows_line_ends(self):
        title = "cubicfit 1.0（Windows版）はじめにお読みください"
        self.assertEqual(self.make("本文。\n"),
                         (0, "", f"\ufeff{title}\r\n{'=' * 47}\r\n\r\n本文。\r\n".encode("utf-8")))

    # READMEs whose guide breaks a rule of its lines, and one of the
    # README's pieces, and the faults the script names.
    faulty = [
        ("```\n" + "x" * 90 + "\n```\n", ["wider than 80 columns:   " + "x" * 90]),
        ("`abc`と書きます。\n\n```\nabcと書く\n```\n", ["code run into the prose: abcと書く"]),
        # Code whose characters after the first may none start a line: its
        # cut keeps one character on the first line, and the script ends.
        ("`x" + "、" * 40 + "`\n", ["starts with 、: " + "、" * 40]),
    ]

    def test_a_guide_that_breaks_a_rule_is_not_written(self):
        for markdown, faults in self.faulty:
            with self.subTest(faults[0]):
                self.assertEqual(self.make(markdown),
                                 (1, "the guide breaks its layout's rules:\n" + "\n".join(faults) + "\n", None))


if __name__ == "__main__":
    README = sys.argv.pop(1)
    unittest.main()
