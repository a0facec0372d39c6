#!/usr/bin/env python3
"""Tests of the changelog's check (cmake/changelog.cmake), which fails the
configure unless the changelog's newest entry is for project()'s version:
on small changelogs, each with an older entry below its newest.

    changelog_test.py CMAKE CHANGELOG_CMAKE
"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CMAKE, SCRIPT = sys.argv.pop(1), sys.argv.pop(1)
OLDER = """

  * Changes.

 -- the cubicfit authors <cubicfit@example.org>  Tue, 22 Dec 2026 00:00:00 +0000

cubicfit (0.9) unstable; urgency=medium

  * Changes before.

 -- the cubicfit authors <cubicfit@example.org>  Mon, 21 Dec 2026 00:00:00 +0000
"""


class NewestEntry(unittest.TestCase):
    # The newest entry's first line, the project's version, and whether the
    # check lets the configure go on.
    cases = [
        ("cubicfit (1.0) unstable; urgency=medium", "1.0", True),
        ("cubicfit (1.10) unstable; urgency=medium", "1.10", True),
        ("cubicfit (0.9) unstable; urgency=medium", "1.0", False),
        ("cubicfit (1.0) unstable; urgency=medium", "1.0.1", False),
        ("cubicfit (1.9) unstable; urgency=medium", "1.10", False),
        ("cubicfit (1.1) unstable; urgency=medium", "1.0", False),
        ("cubicfit (1.0.0) unstable; urgency=medium", "1.0", False),
        ("cubicfit (1x0) unstable; urgency=medium", "1.0", False),
        ("cubicfit 1.0 unstable; urgency=medium", "1.0", False),
    ]

    def test_the_newest_entry_must_be_for_the_version(self):
        with tempfile.TemporaryDirectory() as scratch:
            changelog = pathlib.Path(scratch, "changelog")
            for newest, version, accepted in self.cases:
                with self.subTest(newest=newest, version=version):
                    changelog.write_text(newest + OLDER, encoding="utf-8")
                    ran = subprocess.run([CMAKE, f"-DCHANGELOG={changelog}", f"-DVERSION={version}",
                                          "-P", SCRIPT], capture_output=True, text=True)
                    said = " ".join(ran.stderr.split())
                    if accepted:
                        self.assertEqual((ran.returncode, said), (0, ""))
                    else:
                        self.assertNotEqual(ran.returncode, 0)
                        self.assertIn(f'its newest entry, "{newest}", is not for version {version}', said)


if __name__ == "__main__":
    unittest.main()
