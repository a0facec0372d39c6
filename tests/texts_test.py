#!/usr/bin/env python3
"""Tests of cmake/texts.py: its check and its write, run as the test
workflow runs them, on copies of the documents with one fault put in; the
manual page's roff lines; its command line.

    texts_test.py SOURCE_DIR
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(sys.argv.pop(1)).resolve()
SCRIPT = SOURCE / "cmake" / "texts.py"
sys.path.insert(0, str(SCRIPT.parent))
import texts  # noqa: E402

DOCUMENTS = ["README.md", "README.ja.md", "cubicfit.1"]
HAND_WRITTEN = "a version written by hand; write <version> (<版>)"
MAN_START = '.\\" The messages, made from src/texts.json by cmake/texts.py.'
MAN_END = '.\\" End of the messages.'


def no_table(document):
    return f"{document}: no messages table where cmake/texts.py looks for one\n"


def stale(document):
    return (f"{document}: the messages table is not the one made from src/texts.json; "
            "edit src/texts.json, then run: python3 cmake/texts.py write .\n")


def first(line):
    return lambda text: line + "\n" + text


def without_line(line):
    return lambda text: text.replace(line + "\n", "", 1)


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


def run(command, document=None, edit=None):
    """texts.py COMMAND on a copy of the documents and src/texts.json, with
    `document` edited first: what it printed (the copy's folder left out),
    its status, and the document's text afterwards."""
    with tempfile.TemporaryDirectory() as scratch:
        copy = pathlib.Path(scratch)
        (copy / "src").mkdir()
        for name in [*DOCUMENTS, "src/texts.json"]:
            shutil.copyfile(SOURCE / name, copy / name)
        if document:
            path = copy / document
            path.write_text(edit(path.read_text(encoding="utf-8")), encoding="utf-8")
        ran = subprocess.run([sys.executable, str(SCRIPT), command, str(copy)],
                             capture_output=True, text=True)
        after = (copy / document).read_text(encoding="utf-8") if document else None
        return ran.stdout.replace(f"{copy}/", ""), ran.returncode, after


class Check(unittest.TestCase):
    # A document, the fault put in, and what the check says of it (nothing
    # and status 0: the check lets it pass).
    cases = [
        ("README.md", first("Install `cubicfit_1.0_amd64.deb` as root."), f"README.md:1: {HAND_WRITTEN}\n"),
        ("README.md", first("Extract `cubicfit-1.0-win64.zip`."), f"README.md:1: {HAND_WRITTEN}\n"),
        ("README.ja.md", first("`cubicfit-1.0-win64.zip`を展開します。"), f"README.ja.md:1: {HAND_WRITTEN}\n"),
        ("README.ja.md", first("`cubicfit_1.0_arm64.deb`を入れます。"), f"README.ja.md:1: {HAND_WRITTEN}\n"),
        ("cubicfit.1", first("apt install ./cubicfit_1.0_amd64.deb"), f"cubicfit.1:1: {HAND_WRITTEN}\n"),
        ("cubicfit.1", first("cubicfit\\-1.0\\-win64.zip"), f"cubicfit.1:1: {HAND_WRITTEN}\n"),
        ("README.md", first("Install `cubicfit_<version>_amd64.deb` as root."), ""),
        ("README.ja.md", first("`cubicfit-<版>-win64.zip`を展開します。"), ""),
        ("README.ja.md", first("`存在しない文言`と表示されます。"),
         "README.ja.md:1: `存在しない文言` is not what the program says (src/texts.json)\n"),
        ("README.ja.md", first("`C:\\ユーザー\\データ`に置きます。"), ""),
        ("README.md", lambda text: text.replace("| Exit status |", "| Status |", 1), stale("README.md")),
        ("README.ja.md", lambda text: text.replace("| 終了コード |", "| 終了 |", 1), stale("README.ja.md")),
        ("cubicfit.1", lambda text: text.replace(MAN_START + "\n.na\n", MAN_START + "\n", 1), stale("cubicfit.1")),
        ("README.md", lambda text: text.replace("## Messages and exit status", "## Messages", 1),
         no_table("README.md")),
        ("cubicfit.1", without_line(MAN_END), no_table("cubicfit.1")),
        ("cubicfit.1", without_line(MAN_START), no_table("cubicfit.1")),
        ("README.md", ending_after_table("## Messages and exit status"), ""),
    ]

    def test_the_check_says_what_is_wrong(self):
        self.assertEqual(run("check")[:2], ("", 0))
        for document, edit, said in self.cases:
            with self.subTest(document=document, said=said):
                self.assertEqual(run("check", document, edit)[:2], (said, 1 if said else 0))

    def test_write_puts_the_table_in_place_and_check_does_not(self):
        edit = lambda text: text.replace("| Exit status |", "| Status |", 1)  # noqa: E731
        readme = (SOURCE / "README.md").read_text(encoding="utf-8")
        self.assertEqual(run("write", "README.md", edit), ("README.md: messages table written\n", 0, readme))
        self.assertEqual(run("check", "README.md", edit), (stale("README.md"), 1, edit(readme)))


class Roff(unittest.TestCase):
    # Markdown prose, and the manual page's lines for it.
    cases = [
        ("`cubicfit` reads 2⁻⁵⁰ and t⁰.", ["\\fBcubicfit\\fR reads 2^\\-50 and t^0."]),
        ("C:\\data", ["C:\\edata"]),
        ("One sentence. Another; and a third.", ["One sentence.", "Another;", "and a third."]),
        ("x" * 70 + " well-conditioned data.", ["x" * 70, "well\\-conditioned data."]),
    ]

    def test_prose_becomes_roff_lines(self):
        for prose, lines in self.cases:
            with self.subTest(prose):
                self.assertEqual(texts.roff(prose), lines)


class CommandLine(unittest.TestCase):
    def test_other_arguments_get_the_usage(self):
        for args in ([], ["check"], ["check", str(SOURCE), "more"], ["header", "texts.json"], ["show", str(SOURCE)]):
            with self.subTest(args=args):
                ran = subprocess.run([sys.executable, str(SCRIPT), *args], capture_output=True, text=True)
                self.assertEqual((ran.returncode, ran.stdout), (2, ""))
                self.assertIn("texts.py check SOURCE_DIR", ran.stderr)


if __name__ == "__main__":
    unittest.main()
