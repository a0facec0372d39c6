#!/usr/bin/env python3
"""The documents' checks of cmake/texts.py: the source tree's documents
pass them; on a copy of the documents, each fault put in is named at its
line, and write puts the tables made from an edited src/texts.json in
place in one run.

    documents_test.py SOURCE_DIR
"""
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


if __name__ == "__main__":
    SOURCE = pathlib.Path(sys.argv.pop(1)).resolve()
    unittest.main()
