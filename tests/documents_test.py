#!/usr/bin/env python3
"""Tests of the documents' check (cmake/texts.py check) on copies of the
documents, each with one line put in at its top.

    documents_test.py SOURCE_DIR
"""
import contextlib
import io
import pathlib
import shutil
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(sys.argv.pop(1)).resolve()
sys.path.insert(0, str(SOURCE / "cmake"))
import texts  # noqa: E402

DOCUMENTS = ["README.md", "README.ja.md", "cubicfit.1"]
HAND_WRITTEN = "a version written by hand; write <version> (<版>)"


def check(document, line):
    """What the check says, and its status, with `line` put first in a copy
    of `document` beside copies of the others."""
    with tempfile.TemporaryDirectory() as scratch:
        copy = pathlib.Path(scratch)
        (copy / "src").mkdir()
        for name in [*DOCUMENTS, "src/texts.json"]:
            shutil.copyfile(SOURCE / name, copy / name)
        path = copy / document
        path.write_text(line + "\n" + path.read_text(encoding="utf-8"), encoding="utf-8")
        said = io.StringIO()
        with contextlib.redirect_stdout(said):
            status = texts.main(["texts.py", "check", str(copy)])
        return said.getvalue().replace(f"{copy}/", ""), status


class VersionsByHand(unittest.TestCase):
    # A package's name as each document would write it: with the version
    # filled in by hand, refused; with the documents' placeholder, not.
    cases = [
        ("README.md", "Install `cubicfit_1.0_amd64.deb` as root.", False),
        ("README.md", "Extract `cubicfit-1.0-win64.zip`.", False),
        ("README.ja.md", "`cubicfit-1.0-win64.zip`を展開します。", False),
        ("README.ja.md", "`cubicfit_1.0_arm64.deb`を入れます。", False),
        ("cubicfit.1", "apt install ./cubicfit_1.0_amd64.deb", False),
        ("cubicfit.1", "cubicfit\\-1.0\\-win64.zip", False),
        ("README.md", "Install `cubicfit_<version>_amd64.deb` as root.", True),
        ("README.ja.md", "`cubicfit-<版>-win64.zip`を展開します。", True),
    ]

    def test_a_package_name_with_its_version_is_refused(self):
        for document, line, accepted in self.cases:
            with self.subTest(document=document, line=line):
                said, status = check(document, line)
                self.assertEqual((said, status),
                                 ("", 0) if accepted else (f"{document}:1: {HAND_WRITTEN}\n", 1))


if __name__ == "__main__":
    unittest.main()
