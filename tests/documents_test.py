#!/usr/bin/env python3
"""The documents' checks of cmake/texts.py: the source tree's documents
pass them; on a copy of the documents, each fault put in is named at its
line, and write puts the tables made from an edited src/texts.json in
place in one run; the manual page's roff lines; its command line.

    documents_test.py SOURCE_DIR
"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

DOCUMENTS = ["README.md", "README.ja.md", "cubicfit.1", "src/texts.json"]


def texts_py(mode, tree):
    return subprocess.run([sys.executable, str(SOURCE / "cmake" / "texts.py"), mode, str(tree)],
                          capture_output=True, text=True)


class TheSource(unittest.TestCase):
    def test_its_documents_pass(self):
        run = texts_py("check", SOURCE)
        self.assertEqual(run.returncode, 0, run.stdout)


class ACopy(unittest.TestCase):
    def setUp(self):
        self.tree = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.tree)
        for name in DOCUMENTS:
            (self.tree / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(SOURCE / name, self.tree / name)

    def text(self, name):
        return (self.tree / name).read_text(encoding="utf-8")

    def edit(self, name, old, new):
        text = self.text(name)
        self.assertEqual(text.count(old), 1, old)
        (self.tree / name).write_text(text.replace(old, new), encoding="utf-8")

    def test_write_puts_an_edited_message_in_place_in_one_run(self):
        # The tables quote the old text until write replaces them.
        self.edit("src/texts.json", '"入力した行列は正則ではない!!"', '"入力した行列は正則ではありません!!"')
        write = texts_py("write", self.tree)
        self.assertEqual(write.returncode, 0, write.stdout)
        self.assertIn(f"{self.tree / 'README.ja.md'}: messages table written", write.stdout)
        self.assertIn("`入力した行列は正則ではありません!!`", self.text("README.ja.md"))
        check = texts_py("check", self.tree)
        self.assertEqual(check.returncode, 0, check.stdout)

    def test_check_fails_a_table_not_made_from_the_texts(self):
        self.edit("src/texts.json", '"入力した行列は正則ではない!!"', '"入力した行列は正則ではありません!!"')
        check = texts_py("check", self.tree)
        self.assertEqual(check.returncode, 1)
        self.assertIn(f"{self.tree / 'README.md'}: the messages table is not the one made",
                      check.stdout)

    # A line put at the end of README.ja.md, and what the check says of it.
    faults = [
        ("a quote of a text the program does not write", "`正則ではありません`",
         "`正則ではありません` is not what the program says"),
        ("a version written by hand", "`cubicfit-1.0-win64.zip`",
         "a version written by hand"),
    ]

    def test_each_fault_is_named_at_its_line(self):
        for name, line, said in self.faults:
            with self.subTest(name):
                text = self.text("README.ja.md").rstrip("\n")
                number = len(text.split("\n")) + 2
                (self.tree / "README.ja.md").write_text(f"{text}\n\n{line}\n", encoding="utf-8")
                check = texts_py("check", self.tree)
                self.assertEqual(check.returncode, 1)
                self.assertIn(f"{self.tree / 'README.ja.md'}:{number}: {said}", check.stdout)
                shutil.copy(SOURCE / "README.ja.md", self.tree / "README.ja.md")


# The check's words, as each fault below gets them.
HAND_WRITTEN = "a version written by hand; write <version> (<バージョン>)"
MAN_START = '.\\" The messages, made from src/texts.json by cmake/texts.py.'
MAN_END = '.\\" End of the messages.'


def no_table(document):
    return f"{document}: no messages table where cmake/texts.py looks for one\n"


def stale(document):
    return (f"{document}: the messages table is not the one made from src/texts.json; "
            "edit src/texts.json, then run: python3 cmake/texts.py write .\n")


def first(line):
    return lambda text: line + "\n" + text


def ending_after_table(head):
    """The document cut right after the table that follows `head`, with no
    line end after its last row."""
    def cut(text):
        lines = text.split("\n")
        end = lines.index(head)
        while not lines[end].startswith("|"):
            end += 1
        while lines[end].startswith("|"):
            end += 1
        return "\n".join(lines[:end])
    return cut


class EachDocument(unittest.TestCase):
    # A document, the fault put in, and all the check says of it (nothing
    # and status 0: the check lets it pass).
    cases = [
        ("README.md", first("Install `cubicfit_1.0_amd64.deb` as root."), f"README.md:1: {HAND_WRITTEN}\n"),
        ("README.md", first("Extract `cubicfit-1.0-win64.zip`."), f"README.md:1: {HAND_WRITTEN}\n"),
        ("README.ja.md", first("`cubicfit_1.0_arm64.deb`を入れます。"), f"README.ja.md:1: {HAND_WRITTEN}\n"),
        ("cubicfit.1", first("apt install ./cubicfit_1.0_amd64.deb"), f"cubicfit.1:1: {HAND_WRITTEN}\n"),
        ("cubicfit.1", first("cubicfit\\-1.0\\-win64.zip"), f"cubicfit.1:1: {HAND_WRITTEN}\n"),
        ("README.md", first("Install `cubicfit_<version>_amd64.deb` as root."), ""),
        ("README.ja.md", first("`cubicfit-<バージョン>-win64.zip`を展開します。"), ""),
        ("README.ja.md", first("`C:\\ユーザー\\データ`に置きます。"), ""),
        ("README.ja.md", lambda text: text.replace("| 終了コード |", "| 終了 |", 1), stale("README.ja.md")),
        ("cubicfit.1", lambda text: text.replace(MAN_START + "\n.na\n", MAN_START + "\n", 1), stale("cubicfit.1")),
        ("README.md", lambda text: text.replace("## Messages and exit status", "## Messages", 1),
         no_table("README.md")),
        ("cubicfit.1", lambda text: text.replace(MAN_END + "\n", "", 1), no_table("cubicfit.1")),
        ("cubicfit.1", lambda text: text.replace(MAN_START + "\n", "", 1), no_table("cubicfit.1")),
        ("README.md", ending_after_table("## Messages and exit status"), ""),
    ]

    def test_the_check_says_what_is_wrong_and_nothing_else(self):
        for document, edit, said in self.cases:
            with self.subTest(document=document, said=said), tempfile.TemporaryDirectory() as scratch:
                tree = pathlib.Path(scratch)
                for name in DOCUMENTS:
                    (tree / name).parent.mkdir(parents=True, exist_ok=True)
                    shutil.copy(SOURCE / name, tree / name)
                (tree / document).write_text(edit((tree / document).read_text(encoding="utf-8")),
                                             encoding="utf-8")
                check = texts_py("check", tree)
                self.assertEqual((check.stdout.replace(f"{tree}/", ""), check.returncode),
                                 (said, 1 if said else 0))


class Roff(unittest.TestCase):
    # Markdown prose, and the manual page's lines for it.
    cases = [
        ("`cubicfit` reads 2⁻⁵⁰ and t⁰.", ["\\fBcubicfit\\fR reads 2^\\-50 and t^0."]),
        ("C:\\data", ["C:\\edata"]),
        ("One sentence. Another; and a third.", ["One sentence.", "Another;", "and a third."]),
        ("x" * 70 + " well-conditioned data.", ["x" * 70, "well\\-conditioned data."]),
    ]

    def test_prose_becomes_roff_lines(self):
        sys.path.insert(0, str(SOURCE / "cmake"))
        import texts
        for prose, lines in self.cases:
            with self.subTest(prose):
                self.assertEqual(texts.roff(prose), lines)


class Header(unittest.TestCase):
    def test_header_writes_each_file_name_and_each_text_in_cp932_escapes(self):
        # The bytes from iconv, another converter than texts.py's codec.
        texts = json.loads((SOURCE / "src" / "texts.json").read_text(encoding="utf-8"))
        with tempfile.TemporaryDirectory() as scratch:
            made = pathlib.Path(scratch) / "texts.h"
            ran = subprocess.run([sys.executable, str(SOURCE / "cmake" / "texts.py"), "header",
                                  str(SOURCE / "src" / "texts.json"), str(made)],
                                 capture_output=True, text=True)
            self.assertEqual((ran.returncode, ran.stderr), (0, ""))
            lines = made.read_text(encoding="utf-8").split("\n")
        for role, name in texts["files"].items():
            self.assertIn(f'constexpr char {role}_name[] = "{name}";', lines)
        for name, text in texts["texts"].items():
            with self.subTest(name):
                sjis = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP932"], input=text.encode("utf-8"),
                                      capture_output=True, check=True).stdout
                escaped = "".join(f"\\x{b:02x}" for b in sjis)
                self.assertIn(f'constexpr char {name}[] = "{escaped}";  // {text}', lines)


class CommandLine(unittest.TestCase):
    def test_other_arguments_get_the_usage(self):
        script = str(SOURCE / "cmake" / "texts.py")
        for args in ([], ["check"], ["check", str(SOURCE), "more"], ["header", "texts.json"], ["show", str(SOURCE)]):
            with self.subTest(args=args):
                ran = subprocess.run([sys.executable, script, *args], capture_output=True, text=True)
                self.assertEqual((ran.returncode, ran.stdout), (2, ""))
                self.assertIn("texts.py check SOURCE_DIR", ran.stderr)


if __name__ == "__main__":
    SOURCE = pathlib.Path(sys.argv.pop(1)).resolve()
    unittest.main()
