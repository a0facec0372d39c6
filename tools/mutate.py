#!/usr/bin/env python3
"""Which plausible faults in a change would no check see?

  tools/mutate.py [options] BASE [END]

Mutates the lines changed since the git revision BASE (up to END, a
revision; without END, the working tree) in the program's sources (src/),
the page's scripts (web/*.js), the build's and the packages' scripts
(cmake/*.py, packaging/*.py, but not their tests) and the builds'
comparison (tests/compare_builds.cpp), one plausible fault at a time: a
comparison turned or its boundary moved, an arithmetic or logical operator
swapped, a constant changed (plus or minus one, zero), a sign or a negation
dropped, a call or statement removed, two arguments swapped.  Comments and
string literals are left alone: the texts are checked byte for byte
elsewhere.  Where a line offers more mutants than --per-line, a sample of
them, drawn by a generator seeded with the file and line, so the same
change always gets the same mutants.

Each mutant is put alone into one of -j scratch trees (clones of the
repository outside it, each with its own build trees, kept between runs so
that a mutant rebuilds only what it changed) and checked by the workflow
that can show it, up to the first check that fails: the C++ by the test
preset's build and tests, the page's scripts by the page's build script
and the web preset's node and browser tests, the scripts by the tests that
run them (see CHECKS).  Every survivor is printed as
`file:line: before → after`, and at the end how many mutants were tried,
killed by each check, and survived, and the time taken.

A developer's tool, not a gate: see docs/development.md.
"""
import argparse
import collections
import concurrent.futures
import fcntl
import fnmatch
import hashlib
import io
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import tokenize
import zlib

# The sources a change is mutated in, as git pathspecs, and those of them
# that are tests, which are never mutated.
MUTATED = ["src/*.cpp", "src/*.h", "web/*.js", "cmake/*.py", "packaging/*.py",
           "tests/compare_builds.cpp"]
NOT_MUTATED = ["packaging/test_*.py"]

# A step of a check: ("build", tree) builds that tree; ("remove", tree,
# path) removes a file that its build makes, so that it is made again;
# ("page",) remakes the page of the web tree from its modules alone, their
# bundle and then the page (its program is not rebuilt: a script's mutant
# needs no emscripten); ("test", tree, name) runs that CTest test of the
# tree, without its fixtures' set-up tests (they are run once, when the
# tree is made).  A tree is a preset's build folder.
TEST_PROGRAM = [("build", "test"), ("test", "test", "unit_tests"),
                ("test", "test", "end_to_end.PinnedBytes"),
                ("test", "test", "end_to_end.Program"),
                ("test", "test", "cpu_without_fma_agrees")]
PAGE = [("page",), ("test", "web", "web_lint")]
BROWSERS = [("test", "web", "web_page.chromium"), ("test", "web", "web_page.firefox")]
# The page's pure modules' tests under node, which take a second.
PURE = [("test", "web", "web_exact"), ("test", "web", "web_warnings"), ("test", "web", "web_copies"),
        ("test", "web", "web_input")]
# The page's comparison with the reference build runs the test tree's
# harness and program: that tree is brought up to date first (an earlier
# mutant of the C++ may have left it stale).
PAGE_PROGRAM = [("test", "web", "web_run_node"), ("build", "test"),
                ("test", "web", "builds_agree")]

# The C++ that only the Windows build compiles (under #ifdef _WIN32): the
# windows preset's build and tests, under wine, with the test tree's
# harness.
WINDOWS_PROGRAM = [("build", "windows"), ("test", "windows", "unit_tests"), ("build", "test"),
                   ("test", "windows", "end_to_end.PinnedBytes"),
                   ("test", "windows", "end_to_end.Program"),
                   ("test", "windows", "builds_agree")]

# Each source's checks, cheapest first: the first pattern that matches the
# file's path applies ("windows:" before the path of Windows-only code).
CHECKS = [
    ("windows:src/*", WINDOWS_PROGRAM),
    ("src/*", TEST_PROGRAM),
    # The comparison sees most where the builds differ: the page's, then
    # Windows'.
    ("tests/compare_builds.cpp",
     [("build", "test"), ("test", "test", "cpu_without_fma_agrees"),
      ("test", "web", "builds_agree"), ("test", "windows", "builds_agree")]),
    # texts.py checks the documents and makes the program's header, which
    # is removed first: a mutant that writes none must not find the last.
    ("cmake/texts.py", [("test", "test", "documents"),
                        ("remove", "test", "generated/messages.h")] + TEST_PROGRAM),
    # guide.py lays out the zip's guide when the windows tree configures.
    ("packaging/guide.py",
     [("test", "test", "guide_layout"), ("build", "windows"),
      ("test", "windows", "package.make"), ("test", "windows", "package.unpack"),
      ("test", "windows", "package.texts")]),
    ("cmake/deb-member-modes.py",
     [("build", "package"), ("test", "package", "package.make"),
      ("test", "package", "package.unpack"), ("test", "package", "package.metadata")]),
    ("web/run-node.js", [("test", "web", "web_lint")] + PAGE_PROGRAM),
    ("web/run.js", PAGE + PAGE_PROGRAM + BROWSERS),
    ("web/texts.js", PAGE + [("test", "web", "web_texts")] + BROWSERS),
    ("web/*.js", PAGE + PURE + BROWSERS),
]

# A build's time-out, in seconds: no mutant makes a compiler hang, but a
# busy machine can make a build slow.
BUILD_TIME = 900

# A test's time-out: this many times its unmutated time, plus this many
# seconds, for a machine whose load varies (a test's own waits are longer:
# a mutant that hangs would hold its tree for them).
TEST_TIME = 4
TEST_SLACK = 20

# Each tree's fixtures' set-up tests, run once when the tree is made (the
# web tree's npm packages come with its build).
SET_UP = {"windows": ["wine_prefix"]}


def checks_for(path, platform=""):
    for pattern, steps in CHECKS:
        if fnmatch.fnmatch(platform + path, pattern):
            return steps
    return None


def windows_lines(text):
    """The lines of C++ that only a Windows build compiles: those under
    `#ifdef _WIN32` (or the #else of `#ifndef _WIN32`)."""
    found, stack = set(), []
    flip = {"win": "other", "other": "win", None: None}
    for number, row in enumerate(text.splitlines(), 1):
        m = re.match(r"\s*#\s*(ifdef|ifndef|if|elif|else|endif)\b(.*)", row)
        if not m:
            if "win" in stack:
                found.add(number)
            continue
        word, rest = m.group(1), m.group(2)
        on = "_WIN32" in rest and "!" not in rest
        if word in ("ifdef", "if"):
            stack.append("win" if on else None)
        elif word == "ifndef":
            stack.append("other" if "_WIN32" in rest else None)
        elif word == "elif" and stack:
            stack[-1] = "win" if on else None
        elif word == "else" and stack:
            stack[-1] = flip[stack[-1]]
        elif word == "endif" and stack:
            stack.pop()
    return found


# ---------------------------------------------------------------- changes

def git(repo, *args, check=True):
    return subprocess.run(["git", "-C", repo, *args], check=check,
                          capture_output=True, text=True).stdout


def changed_lines(diff):
    """{path: set of line numbers} of the lines that `git diff -U0` adds."""
    lines = collections.defaultdict(set)
    path = None
    for row in diff.splitlines():
        if row.startswith("+++ "):
            path = row[6:] if row.startswith("+++ b/") else None
        elif row.startswith("@@") and path:
            m = re.match(r"@@ -\S+ \+(\d+)(?:,(\d+))? @@", row)
            start, count = int(m.group(1)), int(m.group(2) or 1)
            lines[path].update(range(start, start + count))
    return {p: s for p, s in lines.items() if s}


def change(repo, base, end):
    """The changed lines of the mutated sources, and each file's text."""
    paths = ["--", *MUTATED, *(":(exclude)" + p for p in NOT_MUTATED)]
    revs = [base] + ([end] if end else [])
    diff = git(repo, "diff", "-U0", "--no-color", "--no-ext-diff", *revs, *paths)
    lines = changed_lines(diff)
    if not end:  # files not yet added are changed throughout
        new = git(repo, "ls-files", "--others", "--exclude-standard", "-z", *paths).split("\0")
        for path in filter(None, new):
            with open(os.path.join(repo, path), encoding="utf-8", newline="") as f:
                lines[path] = set(range(1, len(f.read().splitlines()) + 1))
    texts = {}
    for path in lines:
        if end:
            texts[path] = subprocess.run(["git", "-C", repo, "show", f"{end}:{path}"], check=True,
                                         capture_output=True).stdout.decode("utf-8")
        else:
            with open(os.path.join(repo, path), encoding="utf-8", newline="") as f:
                texts[path] = f.read()
    return lines, texts


# ---------------------------------------------------------------- tokens

class Tok:
    __slots__ = ("kind", "text", "start", "end", "line")

    def __init__(self, kind, text, start, end, line):
        self.kind, self.text, self.start, self.end, self.line = kind, text, start, end, line

    def __repr__(self):
        return f"{self.kind}:{self.text}@{self.line}"


C_OPS = sorted(""">>>= === !== **= <<= >>= >>> ... &&= ||= ??= ?. ?? ** -> :: ++ -- << >> <= >=
== != && || += -= *= /= %= &= |= ^= => + - * / % < > = ! ~ & | ^ ? : ; , . ( ) [ ] { }""".split(),
               key=len, reverse=True)
NUMBER = re.compile(r"0[xX][0-9a-fA-F']*(?:\.[0-9a-fA-F']*)?(?:[pP][+-]?\d+)?[uUlLfFn]*"
                    r"|(?:\d[\d']*\.?[\d']*|\.\d[\d']*)(?:[eE][+-]?\d+)?[uUlLfFn]*")
IDENT = re.compile(r"[A-Za-z_$][\w$]*")
REGEX_AFTER = {"return", "typeof", "case", "in", "of", "new", "delete", "void", "throw",
               "instanceof", "yield", "await"}


def lex_c(text, js):
    """The tokens of C++ or JavaScript source, without its comments, its
    preprocessor lines and the insides of its strings (kind "str")."""
    toks = []
    i, line, n = 0, 1, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        start, start_line = i, line
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
            continue
        if not js and c == "#" and at_line_start:
            while i < n and text[i] != "\n":
                if text.startswith("\\\n", i):
                    line += 1
                    i += 1
                i += 1
            continue
        at_line_start = False
        prev = toks[-1] if toks else None
        # In JavaScript a slash after an operand divides; elsewhere it
        # starts a regular expression literal.
        regex = js and c == "/" and not operand_end(prev)
        if c in "\"'`" or regex:
            i = skip_string(text, i, js)
            line += text.count("\n", start, i)
            toks.append(Tok("str", text[start:i], start, i, start_line))
            continue
        if not js and c == "R" and text.startswith('R"', i):
            m = re.compile(r'R"([^(\s]*)\(').match(text, i)
            if m:
                j = text.find(")" + m.group(1) + '"', m.end())
                i = n if j < 0 else j + len(m.group(1)) + 2
                line += text.count("\n", start, i)
                toks.append(Tok("str", text[start:i], start, i, start_line))
                continue
        m = NUMBER.match(text, i)
        if c.isdigit() or (c == "." and m and m.end() > i + 1):
            i = m.end()
            toks.append(Tok("num", text[start:i], start, i, line))
            continue
        m = IDENT.match(text, i)
        if m:
            i = m.end()
            toks.append(Tok("id", m.group(), start, i, line))
            continue
        for op in C_OPS:
            if text.startswith(op, i) and (js or op not in (">>", ">>=", ">>>", ">>>=")):
                break
        else:
            op = c
        i += len(op)
        toks.append(Tok("op", op, start, i, line))
    return toks


def skip_string(text, i, js):
    """The end of the string, character, template or regular expression
    literal that starts at i."""
    q = text[i]
    if q == "`":
        return skip_template(text, i + 1)
    j, in_class = i + 1, False
    while j < len(text):
        c = text[j]
        if c == "\\":
            j += 2
            continue
        if q == "/":
            if c == "[":
                in_class = True
            elif c == "]":
                in_class = False
            elif c == "/" and not in_class:
                j += 1
                while j < len(text) and (text[j].isalnum()):
                    j += 1
                return j
        elif c == q:
            return j + 1
        if c == "\n" and q != "`":
            return j
        j += 1
    return j


def skip_template(text, j):
    """The end of a template literal whose text starts at j; the code of
    its substitutions is skipped with it."""
    while j < len(text):
        c = text[j]
        if c == "\\":
            j += 2
        elif c == "`":
            return j + 1
        elif text.startswith("${", j):
            depth, j = 1, j + 2
            while j < len(text) and depth:
                c = text[j]
                if c in "\"'`":
                    j = skip_string(text, j, True)
                    continue
                depth += {"{": 1, "}": -1}.get(c, 0)
                j += 1
        else:
            j += 1
    return j


def lex_py(text):
    """Python's own tokens, in the same form (strings, f-strings included,
    are kind "str"; comments and layout tokens are left out)."""
    starts = [0]
    for row in text.splitlines(keepends=True):
        starts.append(starts[-1] + len(row))
    toks = []
    kinds = {tokenize.NAME: "id", tokenize.NUMBER: "num", tokenize.STRING: "str",
             tokenize.OP: "op", tokenize.NEWLINE: "nl"}
    for t in tokenize.generate_tokens(io.StringIO(text).readline):
        kind = kinds.get(t.type)
        if kind:
            s = starts[t.start[0] - 1] + t.start[1]
            e = starts[t.end[0] - 1] + t.end[1]
            toks.append(Tok(kind, t.string, s, e, t.start[0]))
    return toks


# ---------------------------------------------------------------- mutants

class Mutant:
    def __init__(self, path, line, kind, start, end, new):
        self.path, self.line, self.kind = path, line, kind
        self.start, self.end, self.new = start, end, new
        self.platform = ""  # "windows:" where only the Windows build compiles it

    def apply(self, text):
        return text[:self.start] + self.new + text[self.end:]

    def describe(self, text):
        """The mutated line before and after, as `file:line: before → after`."""
        row_start = text.rfind("\n", 0, self.start) + 1
        row_end = text.find("\n", self.start)
        row_end = len(text) if row_end < 0 else row_end
        before = text[row_start:row_end].strip()
        mutated = self.apply(text)
        after_end = mutated.find("\n", row_start)
        after_end = len(mutated) if after_end < 0 else after_end
        after = mutated[row_start:after_end].strip()
        if self.kind == "removal":
            last = self.line + text.count("\n", self.start, self.end)
            after = "(removed)" if last == self.line else f"(removed, to line {last})"
        return f"{self.path}:{self.line}: {before} → {after}"


COMPARE = {"<": ["<=", ">="], "<=": ["<", ">"], ">": [">=", "<="], ">=": [">", "<"],
           "==": ["!="], "!=": ["=="], "===": ["!=="], "!==": ["==="]}
ARITH = {"+": ["-"], "-": ["+"], "*": ["/"], "/": ["*"], "%": ["*"], "//": ["*"],
         "+=": ["-="], "-=": ["+="], "*=": ["/="], "/=": ["*="], "++": ["--"], "--": ["++"]}
LOGIC = {"&&": ["||"], "||": ["&&"], "and": ["or"], "or": ["and"]}
BOOLS = {"true": "false", "false": "true", "True": "False", "False": "True"}
C_TYPES = {"void", "bool", "char", "short", "int", "long", "float", "double", "unsigned",
           "signed", "auto", "const", "constexpr", "static", "FILE", "size_t"}
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "typeof", "catch", "function",
            "else", "do", "case", "new", "delete", "throw", "await", "in", "of", "not", "and",
            "or", "is", "lambda", "with", "assert", "elif", "def", "class", "yield",
            "static_assert", "decltype", "alignof", "noexcept", "template", "operator"}
STATEMENT_KEYWORDS = {"if", "for", "while", "do", "switch", "case", "default", "else", "try",
                      "catch", "finally", "function", "class", "const", "let", "var", "using",
                      "namespace", "static", "struct", "enum", "typedef", "template", "import",
                      "export", "return", "throw", "constexpr", "inline", "extern", "auto",
                      "void", "bool", "char", "int", "long", "double", "float", "unsigned",
                      "goto", "public", "private", "protected", "friend", "virtual",
                      "explicit", "operator", "new", "delete", "typeof", "yield"}


def is_type(tok):
    """Whether a C++ token names a type here (a declarator's * or & follows)."""
    if tok.kind == "id":
        return tok.text in C_TYPES or tok.text[:1].isupper() or tok.text.endswith("_t")
    return tok.kind == "op" and tok.text in (">", "::")


def operand_end(tok):
    """Whether the token can end an operand (so an operator after it is binary)."""
    return tok is not None and (tok.kind in ("num", "str") or
                                tok.kind == "id" and tok.text not in KEYWORDS or
                                tok.kind == "op" and tok.text in (")", "]", "}"))


def brackets(toks):
    """{index of an opening bracket: index of the one that closes it}."""
    match, stack = {}, []
    for j, t in enumerate(toks):
        if t.kind != "op":
            continue
        if t.text in "([{":
            stack.append(j)
        elif t.text in ")]}" and stack:
            match[stack.pop()] = j
    return match


def templates(toks):
    """Indices of the C++ tokens < and > that bracket template arguments."""
    found = set()
    allowed = {"::", ",", "*", "&", "(", ")", "<", ">"}
    for i, t in enumerate(toks):
        if t.text != "<" or i == 0 or toks[i - 1].kind != "id":
            continue
        depth, inner = 0, []
        for j in range(i, min(len(toks), i + 40)):
            u = toks[j]
            if u.kind == "op" and u.text not in allowed:
                break
            if u.text == "<":
                depth += 1
            elif u.text == ">":
                depth -= 1
            inner.append(j)
            if depth == 0:
                found.update(k for k in inner if toks[k].text in "<>")
                break
    return found


def new_number(text, delta=None, zero=False):
    """The literal text plus delta, or zero, in the literal's own form."""
    m = re.match(r"(.*?)([uUlLfFn]*)$", text.replace("'", ""))
    body, suffix = m.group(1), m.group(2)
    if body.lower().startswith("0x") and "p" not in body.lower() and "." not in body:
        value = int(body, 16)
        new = 0 if zero else value + delta
        return ("-" if new < 0 else "") + hex(abs(new)) + suffix
    if re.fullmatch(r"\d+", body) and "f" not in suffix.lower():
        new = 0 if zero else int(body) + delta
        return str(new) + suffix
    value = float.fromhex(body) if body.lower().startswith("0x") else float(body)
    new = 0.0 if zero else value + delta
    out = repr(new)
    return out + ("f" if "f" in suffix.lower() else "")


def mutants_of(path, text):
    """Every candidate mutant of the file, in order."""
    lang = "py" if path.endswith(".py") else "js" if path.endswith(".js") else "cpp"
    toks = lex_py(text) if lang == "py" else lex_c(text, lang == "js")
    skip = templates(toks) if lang == "cpp" else set()
    out = []

    def add(kind, t, new, start=None, end=None):
        out.append(Mutant(path, t.line, kind, t.start if start is None else start,
                          t.end if end is None else end, new))

    for i, t in enumerate(toks):
        prev = toks[i - 1] if i else None
        nxt = toks[i + 1] if i + 1 < len(toks) else None
        if t.kind == "str" or i in skip:
            continue
        if t.kind == "op" or (lang == "py" and t.kind == "id"):
            binary = operand_end(prev)
            declarator = (lang == "cpp" and t.text in ("*", "&", "&&") and prev is not None
                          and is_type(prev))
            if t.text in COMPARE and binary:
                for new in COMPARE[t.text]:
                    add("comparison", t, new)
            elif lang == "py" and t.text == "is" and nxt and nxt.text == "not":
                add("comparison", t, "is", end=nxt.end)
            elif lang == "py" and t.text == "is":
                add("comparison", t, "is not")
            elif lang == "py" and t.text == "not" and nxt and nxt.text == "in":
                add("comparison", t, "in", end=nxt.end)
            elif lang == "py" and t.text == "in" and not (prev and prev.text == "not") and \
                    not any(u.text == "for" for u in toks[max(0, i - 30):i] if u.line == t.line):
                add("comparison", t, "not in")
            elif t.text in ("+", "-") and not binary:
                if t.text == "-":
                    add("sign", t, "")
            elif t.text in ARITH and (binary or t.text in ("++", "--")) and not declarator:
                if t.text == "%" and prev.kind == "str":
                    continue
                for new in ARITH[t.text]:
                    add("arithmetic", t, new)
            elif t.text in LOGIC and not declarator and (lang == "py") == t.text.isalpha():
                add("logical", t, LOGIC[t.text][0])
            elif t.text == "!" and not binary and lang != "py":
                add("logical", t, "")
            elif lang == "py" and t.text == "not" and not (nxt and nxt.text == "in"):
                add("logical", t, "", end=nxt.start if nxt else t.end)
            elif t.text in BOOLS:
                add("constant", t, BOOLS[t.text])
        elif t.kind == "num":
            seen = {t.text}
            try:
                options = [new_number(t.text, 1), new_number(t.text, -1),
                           new_number(t.text, zero=True)]
            except ValueError:  # a form not handled (octal, imaginary): left alone
                continue
            for new in options:
                if new in seen:
                    continue
                seen.add(new)
                if new.startswith("-") and prev is not None and prev.text in ("-", "+"):
                    new = "(" + new + ")"
                add("constant", t, new)
        elif t.kind == "id" and t.text in BOOLS:
            add("constant", t, BOOLS[t.text])
    out += removals(path, lang, text, toks)
    out += swaps(path, lang, toks)
    return out


def removals(path, lang, text, toks):
    """A statement removed: a call, an assignment, an increment, a break."""
    if lang == "py":
        return py_removals(path, text, toks)
    out = []
    opener = {close: open_ for open_, close in brackets(toks).items()}
    for i, t in enumerate(toks):
        prev = toks[i - 1] if i else None
        body = False  # the statement is the whole body of an if, else or loop
        if prev is not None and not (prev.kind == "op" and prev.text in ";{}"):
            if prev.text == "else":
                body = True
            elif prev.text == ")":
                k = opener.get(i - 1)
                body = k is not None and k > 0 and toks[k - 1].text in ("if", "while", "for")
                if not body:
                    continue
            else:
                continue
        if not statement_start(toks, i):
            continue
        j, depth = i, 0
        while j < len(toks):
            u = toks[j]
            if u.kind == "op":
                if u.text in "([{":
                    if u.text == "{" and depth == 0:
                        break
                    depth += 1
                elif u.text in ")]}":
                    depth -= 1
                    if depth < 0:
                        break
                elif u.text == ";" and depth == 0:
                    out.append(Mutant(path, t.line, "removal", t.start, u.end,
                                      (";" if body else "") +
                                      "\n" * text.count("\n", t.start, u.end)))
                    break
            j += 1
    return out


def statement_start(toks, i):
    """Whether the statement at toks[i] is a call, an assignment, an
    increment or a jump (not a declaration, a return or a block)."""
    t = toks[i]
    if t.text in ("break", "continue"):
        return True
    if t.kind == "op" and t.text in ("++", "--"):
        return True
    if t.text == "await":
        i += 1
    elif t.kind != "id" or t.text in STATEMENT_KEYWORDS:
        return False
    j = i
    while j + 2 < len(toks) and toks[j + 1].text in (".", "->", "::", "?.") and toks[j + 2].kind == "id":
        j += 2
    if j + 1 >= len(toks):
        return False
    follow = toks[j + 1]
    return follow.kind == "op" and follow.text in (
        "(", "[", "=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "++", "--", "&&=", "||=",
        "??=")


def py_removals(path, text, toks):
    """Python: a simple statement (a call, an assignment to an item or an
    attribute, an augmented assignment) made `pass`."""
    out = []
    starts = [0] + [k + 1 for k, t in enumerate(toks) if t.kind == "nl"]
    for s in starts:
        if s >= len(toks):
            continue
        end = next((k for k in range(s, len(toks)) if toks[k].kind == "nl"), len(toks))
        stmt = toks[s:end]
        if not stmt or stmt[0].kind != "id" or stmt[0].text in KEYWORDS | {
                "return", "import", "from", "pass", "raise", "global", "nonlocal", "try",
                "except", "finally", "else", "del", "break", "continue", "async"}:
            continue
        if stmt[-1].text == ":" or (len(stmt) > 1 and stmt[1].text == ":"):
            continue
        # A plain assignment to a name only takes the name away (NameError):
        # kept, as are those to an attribute or an item, and the rest.
        depth, plain = 0, None
        for k, u in enumerate(stmt):
            depth += {"(": 1, "[": 1, "{": 1, ")": -1, "]": -1, "}": -1}.get(u.text, 0)
            if depth == 0 and u.text == "=" and plain is None:
                plain = all(v.kind == "id" or v.text == "," for v in stmt[:k])
        if plain:
            continue
        first, last = stmt[0], stmt[-1]
        span = text[first.start:last.end]
        out.append(Mutant(path, first.line, "removal", first.start, last.end,
                          "pass" + "\n" * span.count("\n") if "\\\n" not in span else None))
    return [m for m in out if m.new is not None]


def swaps(path, lang, toks):
    """Two neighbouring arguments of a call swapped."""
    out = []
    match = brackets(toks)
    for i, t in enumerate(toks):
        if t.text != "(" or i == 0 or t.kind != "op":
            continue
        prev = toks[i - 1]
        if not (prev.kind == "id" and prev.text not in KEYWORDS or prev.text in (")", "]")):
            continue
        k = i - 1
        while k >= 2 and toks[k - 1].text in (".", "->", "::", "?.") and toks[k - 2].kind == "id":
            k -= 2
        before = toks[k - 1] if k else None
        # A declaration's or a definition's parameters, not a call's
        # arguments: in C++ a name before the function's name is its type.
        if before is not None and (before.text in ("function", "def", "class") or
                                   lang == "cpp" and (before.kind == "id" and
                                                      before.text not in KEYWORDS or
                                                      before.text in ("*", "&", "~", "::"))):
            continue
        close = match.get(i)
        if close is None:
            continue
        after = toks[close + 1] if close + 1 < len(toks) else None
        if lang != "py" and after is not None and after.text in ("{", "=>"):
            continue
        args, start, depth = [], i + 1, 0
        for j in range(i + 1, close + 1):
            u = toks[j]
            if u.kind == "op" and u.text in "([{":
                depth += 1
            elif u.kind == "op" and u.text in ")]}":
                depth -= 1
            elif depth == 0 and lang == "py" and u.text in ("for", "lambda"):
                args = []  # a generator's or a lambda's commas are not the call's
                break
            if depth < 0 or (depth == 0 and u.text == ","):
                if start < j:
                    args.append((start, j - 1))
                start = j + 1
        for (a0, a1), (b0, b1) in zip(args, args[1:]):
            # Python's keyword and unpacked arguments, and a spread, keep
            # their meaning wherever they stand.
            if any(toks[x].text in ("=", "*", "**") and lang == "py"
                   for x in (a0, b0, a0 + 1, b0 + 1) if x <= b1) or \
                    any(toks[x].text == "..." for x in (a0, b0)):
                continue
            out.append(Swap(path, toks[a0].line, toks[a0].start, toks[a1].end,
                            toks[b0].start, toks[b1].end))
    return out


class Swap(Mutant):
    """Two spans exchanged (the text between them kept)."""

    def __init__(self, path, line, fs, fe, ss, se):
        super().__init__(path, line, "swap", fs, se, None)
        self.spans = (fs, fe, ss, se)

    def apply(self, text):
        fs, fe, ss, se = self.spans
        return text[:fs] + text[ss:se] + text[fe:ss] + text[fs:fe] + text[se:]


def select(path, text, lines, per_line):
    """The mutants on the changed lines: at most per_line a line (0: all),
    of as many kinds as the line offers, drawn by a generator seeded with
    file:line."""
    by_line = collections.defaultdict(list)
    for m in mutants_of(path, text):
        if m.line in lines and m.apply(text) != text:
            by_line[m.line].append(m)
    windows = windows_lines(text) if path.endswith((".cpp", ".h")) else set()
    for line in windows:
        for m in by_line.get(line, []):
            m.platform = "windows:"
    chosen = []
    for line in sorted(by_line):
        found = by_line[line]
        if per_line and len(found) > per_line:
            rng = random.Random(zlib.crc32(f"{path}:{line}".encode()))
            kinds = collections.defaultdict(list)
            for m in found:
                kinds[m.kind].append(m)
            order = sorted(kinds)
            rng.shuffle(order)
            for k in order:
                rng.shuffle(kinds[k])
            picked = []
            while len(picked) < per_line:
                for k in order:
                    if kinds[k] and len(picked) < per_line:
                        picked.append(kinds[k].pop())
            found = sorted(picked, key=lambda m: m.start)
        chosen += found
    return chosen


# ---------------------------------------------------------------- trees

def descendants(pid):
    """The processes below pid (its children, theirs, ...), as /proc shows
    them now."""
    children = collections.defaultdict(list)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as f:
                # The parent is the second field after the command's ")".
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children[parent].append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children[todo.pop()]:
            found.append(child)
            todo.append(child)
    return found



class Tree:
    """One scratch clone with its build trees; runs one mutant at a time."""

    def __init__(self, folder, timeout):
        self.folder = folder
        self.timeout = timeout
        self.baseline = {}
        self.page_command = None

    def run(self, args, timeout=None, cwd=None):
        """(return code or "timeout", seconds); on time-out the process group
        is killed, and every process started below it: a browser that a page
        test starts leads a session of its own, and would run on."""
        started = time.monotonic()
        with subprocess.Popen(args, cwd=cwd or self.folder, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True) as p:
            try:
                code = p.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                below = descendants(p.pid)
                os.killpg(p.pid, signal.SIGKILL)
                for pid in below:
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                p.wait()
                code = "timeout"
        return code, time.monotonic() - started

    def sh(self, *args):
        subprocess.run(args, cwd=self.folder, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)

    def sync(self, repo, commit, overlay):
        """The clone at commit, with the working tree's files on top; a
        file that is already right is not written (its build is kept)."""
        if not os.path.isdir(os.path.join(self.folder, ".git")):
            subprocess.run(["git", "clone", "-q", "--no-checkout", repo, self.folder], check=True)
        self.sh("git", "fetch", "-q", repo, commit)
        self.sh("git", "checkout", "-q", "-f", "--detach", commit)
        self.sh("git", "clean", "-q", "-f", "-d")
        for path, data in overlay.items():
            target = os.path.join(self.folder, path)
            if data is None:
                if os.path.exists(target):
                    os.remove(target)
                continue
            if os.path.exists(target):
                with open(target, "rb") as f:
                    if f.read() == data:
                        continue
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(data)

    def prepare(self, trees):
        """Configures and builds the trees needed (the web tree's build
        installs the page's npm packages).  Raises on failure."""
        for name in trees:
            build = os.path.join(self.folder, "build", name)
            if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
                self.sh("cmake", "--preset", name)
            self.sh("cmake", "--build", build)
            stamp = os.path.join(build, "mutate-set-up")
            if not os.path.exists(stamp):
                for test in SET_UP.get(name, []):
                    self.sh("ctest", "--test-dir", build, "-R", f"^{test}$", "-Q",
                            "--no-tests=error")
                open(stamp, "w").close()
        if "web" in trees:
            web = os.path.join(self.folder, "build", "web")
            commands = subprocess.run(["ninja", "-C", web, "-t", "commands", "page"], check=True,
                                      capture_output=True, text=True).stdout.splitlines()
            # The page's bundle of its modules, then the page from it.
            self.page_command = " && ".join(c for c in commands if "esbuild" in c or "build_page.py" in c)

    def step(self, step, timeout):
        kind = step[0]
        if kind == "build":
            return self.run(["cmake", "--build", os.path.join(self.folder, "build", step[1])],
                            timeout)
        if kind == "remove":
            target = os.path.join(self.folder, "build", step[1], step[2])
            if os.path.exists(target):
                os.remove(target)
            return 0, 0.0
        if kind == "page":
            return self.run(["sh", "-c", self.page_command], timeout,
                            cwd=os.path.join(self.folder, "build", "web"))
        return self.run(["ctest", "--test-dir", os.path.join(self.folder, "build", step[1]),
                         "-R", "^" + re.escape(step[2]) + "$", "-FA", ".*", "-Q",
                         "--no-tests=error"], timeout)

    def limit(self, step):
        if step[0] == "build":
            return BUILD_TIME  # its unmutated time is that of a build with nothing to do
        if self.timeout:
            return self.timeout
        return TEST_TIME * self.baseline[step] + TEST_SLACK

    def measure(self, steps):
        """Runs each step on the unmutated tree: all must pass; their times
        set the time-outs."""
        for step in steps:
            code, seconds = self.step(step, None)
            if code != 0:
                raise RuntimeError(f"{self.folder}: {name_of(step)} fails without any mutant")
            self.baseline[step] = seconds

    def check(self, mutant, text):
        """Puts the mutant in, runs its checks up to the first that fails,
        puts the source back.  The verdict: (check, how) or None (survived)."""
        target = os.path.join(self.folder, mutant.path)
        with open(target, "w", encoding="utf-8", newline="") as f:
            f.write(mutant.apply(text))
        try:
            for step in checks_for(mutant.path, mutant.platform):
                code, _ = self.step(step, self.limit(step))
                if code == "timeout":
                    return name_of(step), "timed out"
                if code != 0:
                    return name_of(step), "did not build" if step[0] != "test" else "failed"
            return None
        finally:
            with open(target, "w", encoding="utf-8", newline="") as f:
                f.write(text)


def name_of(step):
    if step[0] == "page":
        return "build_page.py"
    if step[0] == "build":
        return f"build ({step[1]})"
    if step[0] == "remove":
        return f"removing {step[2]} ({step[1]})"
    return f"{step[2]} ({step[1]})"


# ---------------------------------------------------------------- the run

def scratch_default(repo):
    digest = hashlib.sha1(os.path.realpath(repo).encode()).hexdigest()[:10]
    return os.path.join(tempfile.gettempdir(), f"cubicfit-mutate-{os.getuid()}-{digest}")


def overlay_of(repo, end):
    """The working tree's changes against HEAD, file by file (None: deleted),
    new files not yet added among them."""
    if end:
        return {}
    tracked = git(repo, "diff", "--name-only", "--no-renames", "-z", "HEAD").split("\0")
    new = git(repo, "ls-files", "--others", "--exclude-standard", "-z").split("\0")
    out = {}
    for path in filter(None, tracked + new):
        full = os.path.join(repo, path)
        if os.path.isfile(full):
            with open(full, "rb") as f:
                out[path] = f.read()
        else:
            out[path] = None
    return out


class Queue:
    """The mutants, sorted by file, dealt out in blocks to the trees so
    that each tree mostly rebuilds one file; a tree whose block is done
    takes from the end of the largest block left."""

    def __init__(self, mutants, n):
        size = -(-len(mutants) // n) if mutants else 0
        self.blocks = [collections.deque(mutants[k * size:(k + 1) * size]) for k in range(n)]
        self.lock = threading.Lock()
        self.stopped = False  # interrupted: each tree ends with its mutant

    def take(self, k):
        with self.lock:
            if self.stopped:
                return None
            if self.blocks[k]:
                return self.blocks[k].popleft()
            largest = max(self.blocks, key=len)
            return largest.pop() if largest else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="See docs/development.md, Mutation check.")
    parser.add_argument("base", help="the revision the change starts from")
    parser.add_argument("end", nargs="?", help="the revision it ends at (default: the working tree)")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1,
                        help="scratch trees, each running one mutant at a time (default: the cores)")
    parser.add_argument("--per-line", type=int, default=2,
                        help="at most this many mutants a line, drawn by file:line (default 2)")
    parser.add_argument("--all", action="store_true", help="every mutant of every line")
    parser.add_argument("-n", "--dry-run", action="store_true", help="list the mutants, run none")
    parser.add_argument("--only", metavar="GLOB", action="append",
                        help="mutate only files matching GLOB (repeatable)")
    parser.add_argument("--timeout", type=float,
                        help="seconds a test may take (default: 4 times its unmutated time + 20)")
    parser.add_argument("--scratch", help="folder of the scratch trees (default: under $TMPDIR, "
                        "one for each repository, kept for the next run)")
    parser.add_argument("-v", "--verbose", action="store_true", help="print every mutant's verdict")
    args = parser.parse_args()

    started = time.monotonic()
    repo = git(os.getcwd(), "rev-parse", "--show-toplevel").strip()
    lines, texts = change(repo, args.base, args.end)
    mutants = []
    for path in sorted(lines):
        if args.only and not any(fnmatch.fnmatch(path, g) for g in args.only):
            continue
        if checks_for(path) is None:
            print(f"{path}: no check is known to run it; not mutated", file=sys.stderr)
            continue
        mutants += select(path, texts[path], lines[path], 0 if args.all else args.per_line)
    changed = sum(len(v) for v in lines.values())
    if args.dry_run:
        for m in mutants:
            print(m.describe(texts[m.path]) + f"  [{m.kind}]")
        print(f"{len(mutants)} mutants on {changed} changed lines of {len(lines)} files")
        return 0
    if not mutants:
        print("no mutants: no changed line in the mutated sources")
        return 0

    # Every step the mutants need, each after those it needs (a package is
    # made before it is unpacked and read).
    steps = []
    for m in mutants:
        steps += [s for s in checks_for(m.path, m.platform) if s not in steps]
    trees_needed = sorted({s[1] for s in steps if s[0] in ("build", "test")} |
                          ({"web"} if any(s[0] == "page" for s in steps) else set()),
                          key=lambda t: t != "test")
    scratch = args.scratch or scratch_default(repo)
    os.makedirs(scratch, exist_ok=True)
    lock = open(os.path.join(scratch, "lock"), "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        print(f"{scratch} is in use by another run", file=sys.stderr)
        return 2
    n = max(1, min(args.jobs, len(mutants)))
    commit = git(repo, "rev-parse", (args.end or "HEAD") + "^{commit}").strip()
    overlay = overlay_of(repo, args.end)
    trees = [Tree(os.path.join(scratch, f"tree-{k}"), args.timeout) for k in range(n)]
    print(f"{len(mutants)} mutants on {changed} changed lines; {n} scratch trees in {scratch}",
          flush=True)

    built = []

    def prepare(tree):
        tree.sync(repo, commit, overlay)
        tree.prepare(trees_needed)
        built.append(time.monotonic())
        tree.measure(steps)

    try:
        with concurrent.futures.ThreadPoolExecutor(n) as pool:
            list(pool.map(prepare, trees))
    except (RuntimeError, subprocess.CalledProcessError) as e:
        detail = getattr(e, "stderr", b"") or b""
        print(f"setting up the scratch trees failed: {e}\n{detail.decode(errors='replace')}",
              file=sys.stderr)
        return 2
    ready = time.monotonic()
    print(f"trees ready in {ready - started:.0f} s (built in {max(built) - started:.0f} s, "
          f"then the checks run unmutated)", flush=True)

    queue = Queue(mutants, n)
    killed = collections.Counter()
    survivors = []
    timed_out = []  # killed, but worth a look where the machine was busy
    out_lock = threading.Lock()
    done = [0]

    def work(k):
        while True:
            m = queue.take(k)
            if m is None:
                return
            began = time.monotonic()
            verdict = trees[k].check(m, texts[m.path])
            took = time.monotonic() - began
            with out_lock:
                done[0] += 1
                if verdict is None:
                    survivors.append(m)
                    print(f"survived: {m.describe(texts[m.path])}", flush=True)
                else:
                    killed[verdict] += 1
                    if verdict[1] == "timed out":
                        timed_out.append((m, verdict[0]))
                    if args.verbose:
                        print(f"killed ({verdict[0]}, {verdict[1]}, {took:.0f} s): "
                              f"{m.describe(texts[m.path])}", flush=True)
                if done[0] % 50 == 0:
                    print(f"-- {done[0]} of {len(mutants)} done, "
                          f"{time.monotonic() - started:.0f} s", flush=True)

    interrupted = False
    workers = [threading.Thread(target=work, args=(k,)) for k in range(n)]
    for w in workers:
        w.start()
    for w in workers:
        while w.is_alive():
            try:
                w.join()
            except KeyboardInterrupt:
                # The trees' checks run in sessions of their own: each ends
                # its mutant and puts the source back.
                interrupted = queue.stopped = True
                print("interrupted: ending the mutants under way", flush=True)
    elapsed = time.monotonic() - started
    print()
    print("Survivors:")
    for m in sorted(survivors, key=lambda m: (m.path, m.line, m.start)):
        print(m.describe(texts[m.path]))
    if timed_out:
        print()
        print("Timed out (counted as killed):")
        for m, check in sorted(timed_out, key=lambda mc: (mc[0].path, mc[0].line, mc[0].start)):
            print(f"{m.describe(texts[m.path])}  [{check}]")
    tried = done[0]
    print()
    print(f"{tried} mutants tried on {changed} changed lines, {sum(killed.values())} killed, "
          f"{len(survivors)} survived" + (" (interrupted)" if interrupted else ""))
    for (check, how), count in sorted(killed.items(), key=lambda kv: -kv[1]):
        print(f"  {count:5d} killed by {check}: {how}")
    print(f"time: {elapsed:.0f} s ({ready - started:.0f} s of it making the scratch trees), "
          f"{n} trees")
    return 1 if interrupted else 0


if __name__ == "__main__":
    sys.exit(main())
