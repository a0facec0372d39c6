#!/usr/bin/env python3
"""Checks of a package that the packaging presets make: a .deb or the zip.

    check_package.py CHECK --package FILE --unpacked DIR --source SRC
                     [--page HTML] [--objdump OBJDUMP] [--arch ARCH]
                     [--reference PROGRAM]

CHECK is one of:
  unpack     unpack FILE into DIR (first; the others read DIR)
  contents   every file the package must carry is there, with the bytes
             of its source (the zip's texts with CRLF line ends)
  texts      every text file of the zip has CRLF line ends; the Japanese
             guide sorts first, starts with a byte-order mark and keeps
             the rules of its layout (guide.py's layout_faults)
  metadata   the .deb's architecture, its dependency on the C library
             (against the program's own symbol versions), the modes,
             owners and times of every member; the zip's times
  lintian    lintian finds no error and no warning
  plot       plot.gp draws the same picture from every layout of the
             example, and takes no number past the 18th

Every time stamp must be the last commit's (SOURCE_DATE_EPOCH, if set).
Exits with 0 when the check passes, 1 with the reasons when it fails.
"""
import argparse
import io
import os
import pathlib
import re
import shutil
import stat
import subprocess
import sys
import tarfile
import tempfile
import time
import unicodedata
import zipfile

# The guide's layout rules are guide.py's own.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "packaging"))
from guide import layout_faults  # noqa: E402

GUIDE = "00_はじめにお読みください.txt"
# The zip's text files, as configured from their sources with CRLF (the
# guide is README.ja.md laid out for Notepad).
ZIP_TEXTS = {
    GUIDE: None,
    "README.md": "README.md",
    "LICENSE": "LICENSE",
    "korvanel.dat": "examples/korvanel.dat",
    "plot.gp": "examples/plot.gp",
}
# Files both kinds of package carry unchanged, by their place in the zip
# and in the .deb's documentation folder.
SAME_BYTES = {
    "docs/example.png": "docs/example.png",
    "docs/web-page.png": "docs/web-page.png",
}
DOC = "usr/share/doc/cubicfit"
DEB_SAME = {
    f"{DOC}/README.md": "README.md",
    f"{DOC}/README.ja.md": "README.ja.md",
    f"{DOC}/copyright": "packaging/copyright",
    f"{DOC}/examples/korvanel.dat": "examples/korvanel.dat",
    f"{DOC}/examples/plot.gp": "examples/plot.gp",
    f"{DOC}/docs/example.png": "docs/example.png",
    f"{DOC}/docs/web-page.png": "docs/web-page.png",
}

failures = []


def fail(what):
    failures.append(what)


def epoch():
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    said = subprocess.run(["git", "-C", args.source, "log", "-1", "--format=%ct"],
                          check=True, capture_output=True, text=True)
    return int(said.stdout)


def is_zip():
    return args.package.endswith(".zip")


def ar_members(path):
    """(name, header fields, data) of each member of an ar archive."""
    data = pathlib.Path(path).read_bytes()
    if not data.startswith(b"!<arch>\n"):
        fail(f"{path} is no ar archive")
        return []
    members = []
    at = 8
    while at + 60 <= len(data):
        header = data[at:at + 60]
        name = header[0:16].decode().strip().rstrip("/")
        fields = {"mtime": int(header[16:28]), "uid": int(header[28:34]),
                  "gid": int(header[34:40]), "mode": header[40:48].decode().strip()}
        size = int(header[48:58])
        members.append((name, fields, data[at + 60:at + 60 + size]))
        at += 60 + size + (size & 1)
    return members


def unpacked():
    return pathlib.Path(args.unpacked)


def zip_folder():
    """The one folder the zip unpacks into."""
    folders = [p for p in unpacked().iterdir() if p.is_dir()]
    if len(folders) != 1:
        fail(f"the zip unpacks into {len(folders)} folders, not one")
        return unpacked()
    return folders[0]


# The documents say <version> (<バージョン> in Japanese) where the packages' copies
# name the version.
PLACEHOLDERS = ("<version>", "<バージョン>")


def source(path):
    data = pathlib.Path(args.source, path).read_bytes()
    if path.startswith("README"):
        for placeholder in PLACEHOLDERS:
            data = data.replace(placeholder.encode("utf-8"), args.version.encode("ascii"))
    return data


def crlf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def check_unpack():
    shutil.rmtree(args.unpacked, ignore_errors=True)
    os.makedirs(args.unpacked)
    if is_zip():
        with zipfile.ZipFile(args.package) as z:
            z.extractall(args.unpacked)
        for name in z.namelist():  # the program keeps its mode
            if name.endswith(".exe"):
                os.chmod(unpacked() / name, 0o755)
    else:
        subprocess.run(["dpkg-deb", "-x", args.package, args.unpacked], check=True)


def check_contents():
    if is_zip():
        folder = zip_folder()
        want = ["cubicfit.exe", "cubicfit.html", *ZIP_TEXTS, *SAME_BYTES]
        for name in want:
            if not (folder / name).is_file():
                fail(f"the zip has no {name}")
        for name, src in ZIP_TEXTS.items():
            if src and (folder / name).is_file() and (folder / name).read_bytes() != crlf(source(src)):
                fail(f"the zip's {name} is not {src} with CRLF line ends")
        for name, src in SAME_BYTES.items():
            if (folder / name).is_file() and (folder / name).read_bytes() != source(src):
                fail(f"the zip's {name} is not {src}")
        page = folder / "cubicfit.html"
    else:
        root = unpacked()
        for name, src in DEB_SAME.items():
            if not (root / name).is_file():
                fail(f"the package has no /{name}")
            elif (root / name).read_bytes() != source(src):
                fail(f"the package's /{name} is not {src}")
        for name in ("usr/bin/cubicfit", "usr/share/man/man1/cubicfit.1.gz",
                     f"{DOC}/changelog.gz"):
            if not (root / name).is_file():
                fail(f"the package has no /{name}")
        man = subprocess.run(["man", "-l", "--warnings", str(root / "usr/share/man/man1/cubicfit.1.gz")],
                             capture_output=True, text=True,
                             env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        if man.returncode != 0 or man.stderr:
            fail(f"man cannot show the manual page: {man.stderr}")
        page = root / DOC / "cubicfit.html"
    if not page.is_file() or page.read_bytes() != pathlib.Path(args.page).read_bytes():
        fail(f"{page.name} is not the web build's page {args.page}")


def check_texts():
    folder = zip_folder()
    for path in sorted(folder.rglob("*")):
        if path.suffix not in (".txt", ".md", ".dat", ".gp") and path.name != "LICENSE":
            continue
        data = path.read_bytes()
        if data.count(b"\n") != data.count(b"\r\n") or not data.endswith(b"\r\n"):
            fail(f"{path.relative_to(folder)} has a line end that is not CRLF")
    guide = (folder / GUIDE).read_bytes().decode("utf-8-sig")
    readme = (pathlib.Path(args.source) / "README.ja.md").read_text(encoding="utf-8")
    for fault in layout_faults(readme, args.version, guide):
        fail(f"the guide's layout: {fault}")
    first = sorted(p.name for p in folder.iterdir())[0]
    if first != GUIDE:
        fail(f"the first file of the folder is {first}, not the guide")
    if not (folder / GUIDE).read_bytes().startswith(b"\xef\xbb\xbf"):
        fail("the guide does not start with a UTF-8 byte-order mark")


def newest_glibc(program):
    said = subprocess.run([args.objdump, "-T", program], check=True,
                          capture_output=True, text=True).stdout
    versions = {tuple(map(int, v.split("."))) for v in re.findall(r"GLIBC_([0-9.]+)", said)}
    return ".".join(map(str, max(versions)))


def check_metadata():
    when = epoch()
    if is_zip():
        # DOS times, in two-second steps, read as UTC.
        want = time.gmtime(when - when % 2)[:6]
        with zipfile.ZipFile(args.package) as z:
            for info in z.infolist():
                if info.date_time != want:
                    fail(f"{info.filename}: time {info.date_time}, not {want} (UTC)")
        return
    fields = subprocess.run(["dpkg-deb", "-f", args.package, "Architecture", "Depends"],
                            check=True, capture_output=True, text=True).stdout
    info = dict(line.split(": ", 1) for line in fields.splitlines())
    if info.get("Architecture") != args.arch:
        fail(f"Architecture: {info.get('Architecture')}, not {args.arch}")
    needed = newest_glibc(str(unpacked() / "usr/bin/cubicfit"))
    depends = info.get("Depends", "")
    stated = re.fullmatch(r"libc6 \(>= ([0-9.]+)\)", depends)
    if not stated:
        fail(f"Depends: '{depends}', not the C library alone")
    elif tuple(map(int, stated.group(1).split("."))) < tuple(map(int, needed.split("."))):
        fail(f"Depends: {depends}, but the program needs GLIBC_{needed}")
    for name, header, data in ar_members(args.package):
        if header["mode"] != "100644" or header["uid"] or header["gid"]:
            fail(f"archive member {name}: mode {header['mode']}, owner {header['uid']}:{header['gid']}")
        if header["mtime"] != when:
            fail(f"archive member {name}: time {header['mtime']}, not {when}")
        if not name.startswith(("control.tar", "data.tar")):
            continue
        with tarfile.open(fileobj=io.BytesIO(data)) as tar:
            for member in tar.getmembers():
                mode = stat.S_IMODE(member.mode)
                executable = member.isdir() or member.name.endswith(("usr/bin/cubicfit", "/postinst"))
                want_mode = 0o755 if executable else 0o644
                if mode != want_mode:
                    fail(f"{name}: {member.name} has mode {mode:o}, not {want_mode:o}")
                if member.uid or member.gid:
                    fail(f"{name}: {member.name} is owned by {member.uid}:{member.gid}")
                if member.mtime != when:
                    fail(f"{name}: {member.name} has time {member.mtime}, not {when}")


def check_lintian():
    said = subprocess.run(["lintian", "--fail-on", "error,warning", args.package],
                          capture_output=True, text=True)
    print(said.stdout, end="")
    if said.returncode != 0:
        fail(f"lintian: {said.stderr}")


def check_plot():
    folder = zip_folder() if is_zip() else unpacked() / DOC / "examples"
    script = folder / "plot.gp"
    example = source("examples/korvanel.dat")
    layouts = {
        "three rows": example,
        "one line": example.replace(b"\n", b" "),
        "one number a line": b"\n".join(example.split()) + b"\n",
        "UTF-8 with a byte-order mark": b"\xef\xbb\xbf" + example,
        "CRLF line ends": crlf(example),
        "a nineteenth number and more": example + b"99 -99 7\n",
    }
    pictures = {}
    with tempfile.TemporaryDirectory() as scratch:
        for name, data in layouts.items():
            run = pathlib.Path(scratch, str(len(pictures)))
            run.mkdir()
            (run / "korvanel.dat").write_bytes(data)
            subprocess.run([args.reference], cwd=run, check=True)
            plotted = subprocess.run(["gnuplot", str(script)], cwd=run, capture_output=True, text=True)
            if plotted.returncode != 0:
                fail(f"{name}: gnuplot: {plotted.stderr}")
                continue
            pictures[name] = (run / "cubicfit.png").read_bytes()
    first = pictures.get("three rows")
    for name, picture in pictures.items():
        if picture != first:
            fail(f"plot.gp draws another picture from {name}")


parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("check", choices=["unpack", "contents", "texts", "metadata", "lintian", "plot"])
for option in ("package", "unpacked", "source", "version"):
    parser.add_argument(f"--{option}", required=True)
for option in ("page", "objdump", "arch", "reference"):
    parser.add_argument(f"--{option}")
args = parser.parse_args()
globals()[f"check_{args.check}"]()
for what in failures:
    print(f"FAILED: {what}", file=sys.stderr)
sys.exit(1 if failures else 0)
