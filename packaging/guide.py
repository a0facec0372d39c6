#!/usr/bin/env python3
"""Makes the zip's Japanese guide from README.ja.md: the same text, laid out
for Notepad.

    guide.py --version VERSION README.ja.md OUTPUT

The guide is plain text in UTF-8 with a byte-order mark (which every
Notepad reads right) and Windows line ends, no line wider than 80 columns
(Notepad's width, a Japanese character taking two), so that Notepad shows
it without scrolling sideways.  Headings are underlined or marked with ■,
each table row becomes a block of "heading：cell" lines under its first
cell marked with ●, list items start with ・, and code blocks are
indented with their tabs expanded.  Plain text has no superscripts, so
the guide writes none: a power of a variable as the report writes its
powers (t³ as t^3), a power of a number in words (2⁻⁵⁰ as 2の−50乗).
Pictures and the link to the English README are left out.

Lines break only between pieces that must stay whole: a code span (set
apart from the prose by blanks, or put in 「」 where it starts with a
blank, which would run into the guide's own, or holds a run of blanks),
a quoted name or a menu path
(「…」→「…」), a product with its version (Windows 11), the copyright
notice, a range (t = 20～25, t^0～t^6),
a number with its unit (64 KiB, 16進数), a word (a run of ASCII, katakana
and kanji: cubicfit, エクスプローラー, コマンド プロンプト, 最小2乗法,
終了コード), or one other Japanese character; a mark that may not start a
line (、。」）…) or end one (「（…) is glued to its neighbour, so that the
rules of JIS X 4051 hold for whole pieces.  A piece wider than a line is
cut after its last 。 that fits, else its last 、, else its last blank.  A
paragraph's last line is never fewer than three characters besides the
marks that close it (す。, ます。, せん）。): pieces move down to it from the
line before.  layout_faults checks the made guide against
those rules and the README; the guide is not written when it finds a
fault.
"""
import argparse
import os
import re
import unicodedata

WIDTH = 80
TAB = 8
# Characters that may not start a line, and that may not end one.
NO_START = set("、。，．）」』】〕・：；？！ー…ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ")
NO_END = set("（「『【〔")
# The marks that close a sentence or a bracket, which a short line's
# characters do not count.
CLOSING = "、。，．）」』】〕：；？！"


def short(text):
    """Whether a line's text is too short to stand as a paragraph's last:
    fewer than three characters besides the marks that close it (ます。,
    せん）。)."""
    return len(text.rstrip(CLOSING)) < 3


def columns(text):
    """Display width in Notepad: wide and ambiguous characters take two."""
    width = 0
    for ch in text:
        if ch == "\t":
            width += TAB - width % TAB
        else:
            width += 2 if unicodedata.east_asian_width(ch) in "WFA" else 1
    return width


# The superscripts of the README's powers, and the characters they stand for.
SUPERSCRIPTS = "⁰¹²³⁴⁵⁶⁷⁸⁹⁻"
PLAIN = str.maketrans(SUPERSCRIPTS, "0123456789−")


def powers(text):
    """Each power without its superscript: a variable's as the report
    writes its powers (t³, R² as t^3, R^2), a number's in words (2⁻⁵⁰ as
    2の−50乗)."""
    def plain(m):
        base, exponent = m.group(1), m.group(2).translate(PLAIN)
        if base[-1].isdigit():
            return f"{base}の{exponent}乗"
        return f"{base}^{exponent}"
    return re.sub(f"([0-9A-Za-z]+)([{SUPERSCRIPTS}]+)", plain, text)


def superscript(ch):
    """Whether a character is a superscript, of the README's powers or any
    other."""
    return unicodedata.decomposition(ch).startswith("<super>")


# Where a line may not break: multi-word product names, and a product's
# name with its version (Windows 11, gnuplot 5).
PRODUCTS = ["Firefox ESR", "GNU Octave", "Microsoft Edge", "Google Chrome"]
VERSIONED = re.compile(r"(?<![A-Za-z])([A-Za-z][A-Za-z+]*) (\d+(?:\.\d+)*)(?![0-9.])")
# A number and its unit, as one piece: 64 KiB, 100ミリ秒, 16進数, 第6位,
# 20桁目, 2か所, 2通り, 2の−50乗.
UNITS = ("ミリ秒|秒|進数|個目|個|桁目|桁|行目|行|列目|列|回|種類|文字|乗|番目|位|"
         "年|月|日|時間|分|倍|つ|段|点|件|か所|通り|KiB|MiB|GiB|KB|MB|GB|ms")
NUMBER = re.compile(rf"[0-9A-Za-z]+の−?[0-9]+乗|第?[0-9]+(?:[.,][0-9]+)*(?: ?(?:{UNITS}))")
# A quoted name, or a menu path of them: 「ファイル」→「名前を付けて保存」.
QUOTED = re.compile(r"「[^「」]*」(?:→「[^「」]*」)*")
# A range of numbers, with the variable it is of: t = 20～25, 0.05～1.05,
# and one of powers: t^0～t^6.
RANGE = re.compile(r"(?:[A-Za-z] = |[A-Za-z]\^)?[-−]?[0-9][0-9.]*～(?:[A-Za-z]\^)?[-−]?[0-9][0-9.]*")
# The copyright notice, which ends the README.
NOTICE = re.compile(r"Copyright(?: [!-~]+)+")
KATAKANA = "ァ-ヺー"
KANJI = "一-龯々〆ヶ"
# Windows terms, as ../shared/docs-ja.md names them, which a line never cuts.
TERMS = ("メモ帳", "エクスプローラー", "コマンド プロンプト", "PowerShell",
         "フォルダー", "拡張子", "終了コード", "最小2乗法")

KEEP = "\u00a0"  # a blank that is not a place to break


def inline(text):
    """Markdown's inline marks removed (code quotes, bold, links) and powers
    written in words, as a list of (kind, text): "code" for a code span,
    which is laid out as one piece, set apart from the prose by blanks,
    and "prose" for the rest."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    parts = []
    for k, chunk in enumerate(re.split(r"`([^`]*)`", text)):
        if k % 2:
            parts.append(("code", chunk))
        elif chunk:
            parts.append(("prose", powers(chunk.replace("**", ""))))
    return parts


def protect(text):
    """Blanks that are not places to break marked as KEEP: inside short
    bracketed ASCII such as [0, 1] or (x, y), product names and versions,
    numbers and their units."""
    text = re.sub(r"[\[(][ -~−]{1,20}?[\])]", lambda m: m.group(0).replace(" ", KEEP), text)
    # Bytes in hexadecimal (EF BB BF).
    text = re.sub(r"(?<![0-9A-Za-z])[0-9A-F]{2}(?: [0-9A-F]{2})+(?![0-9A-Za-z])", lambda m: m.group(0).replace(" ", KEEP), text)
    # Katakana words that make one term (コマンド プロンプト), and a
    # variable with its value (t = 0.2).
    text = re.sub(f"(?<=[{KATAKANA}]) (?=[{KATAKANA}])", KEEP, text)
    text = re.sub(r"(?<![A-Za-z])([A-Za-z]) = (?=[-−0-9(])", rf"\1{KEEP}={KEEP}", text)
    for name in PRODUCTS:
        text = text.replace(name, name.replace(" ", KEEP))
    text = NOTICE.sub(lambda m: m.group(0).replace(" ", KEEP), text)
    text = VERSIONED.sub(lambda m: m.group(1) + KEEP + m.group(2), text)
    return NUMBER.sub(lambda m: m.group(0).replace(" ", KEEP), text)


# The pieces of prose, in the order they are tried at each place: a quoted
# name or menu path, a range, a number with its unit, a blank, a word of
# ASCII, katakana and kanji (KEEP joining words that belong together), any
# other single character.
PIECE = re.compile(rf"{QUOTED.pattern}|{RANGE.pattern.replace(' ', KEEP)}|{NUMBER.pattern}| "
                   rf"|[!-~−{KEEP}{KATAKANA}{KANJI}]+|.")


def raw_pieces(parts):
    """Pieces of the text that a line never breaks inside: a code span, or a
    piece of prose (PIECE); blanks between them."""
    out = []
    for kind, chunk in parts:
        if kind == "code":
            out.append(chunk.replace(" ", KEEP))
        else:
            out += PIECE.findall(protect(chunk))
    return out


def pieces(parts):
    """raw_pieces glued by the rules of Japanese line breaking (JIS X 4051):
    a piece that may not start a line joins the one before it, and one that
    may not end a line the one after it, so that breaking between pieces
    keeps both rules."""
    out = []
    for piece in raw_pieces(parts):
        if not piece:
            continue
        if out and out[-1] != " " and piece != " " and (piece[0] in NO_START or out[-1][-1] in NO_END):
            out[-1] += piece
        else:
            out.append(piece)
    return out


def hard_split(piece, room, later):
    """A piece wider than the room left on its line, cut into parts: the
    first of at most room columns, the others of at most later; each cut
    after the last blank that fits (a code span's), else where the room
    ends, and never before a character that may not start a line."""
    parts = []
    while columns(piece) > (later if parts else room):
        width = later if parts else room
        fit = 0
        while fit < len(piece) and columns(piece[:fit + 1]) <= width:
            fit += 1
        cut = fit
        for mark in ("。", "、", KEEP):
            at = piece.rfind(mark, 0, fit)
            if at > 0:
                cut = at + 1
                break
        while 1 < cut < len(piece) and piece[cut] in NO_START:
            cut -= 1
        parts.append(piece[:cut].rstrip(KEEP))
        piece = piece[cut:]
    return parts + [piece]


def shown(prefix, row):
    """A line of the guide: its prefix and its pieces, without blanks at
    either end."""
    return (prefix + "".join(row).strip(" ")).rstrip()


def wrap(parts, first, rest):
    """Lines of at most WIDTH columns, starting with `first`, then `rest`,
    broken only between pieces, the last not short()."""
    rows = [(first, [])]  # each line's prefix and pieces
    for piece in pieces(parts):
        prefix, row = rows[-1]
        if piece == " " and not row:
            continue
        if columns(shown(prefix, row + [piece])) > WIDTH and row:
            rows.append((rest, []))
            prefix, row = rows[-1]
            if piece == " ":
                continue
        if columns(shown(prefix, row + [piece])) > WIDTH:
            cut = hard_split(piece, WIDTH - columns(prefix), WIDTH - columns(rest))
            for part in cut[:-1]:
                row.append(part)
                rows.append((rest, []))
                prefix, row = rows[-1]
            piece = cut[-1]
        row.append(piece)
    # A short() last line takes pieces from the line
    # before, as long as both keep a piece and the width.
    while len(rows) > 1 and short("".join(rows[-1][1]).strip(" ")):
        (above, before), (prefix, row) = rows[-2], rows[-1]
        while len(before) > 1 and before[-1] == " ":
            row.insert(0, before.pop())
        if len(before) < 2 or columns(shown(prefix, [before[-1]] + row)) > WIDTH:
            break
        row.insert(0, before.pop())
    return [shown(prefix, row).replace(KEEP, " ") for prefix, row in rows]


def full_width_mark(ch):
    """A full-width punctuation mark (、。：「」（）…), which needs no blank
    to set code apart from it."""
    return unicodedata.east_asian_width(ch) in "WF" and unicodedata.category(ch)[0] == "P"


def bracketed(code):
    """Whether a code span goes in 「」: where it starts with a blank, which
    would run into the guide's own, or holds a run of blanks, which the
    prose's blanks around it would make look like one more."""
    return code.startswith(" ") or "  " in code


def inline_apart(text, brackets=False):
    """inline(text) with a blank between each code span and the prose
    around it, except beside a blank, a bracket or a full-width mark, and
    a code span that bracketed() names in 「」, or every one if brackets."""
    parts = inline(text)
    out = []
    for k, (kind, chunk) in enumerate(parts):
        if kind == "code" and (brackets or bracketed(chunk)):
            out.append((kind, f"「{chunk}」"))
        elif kind == "code":
            before = out[-1][1][-1:] if out and out[-1][1] else ""
            after = parts[k + 1][1][:1] if k + 1 < len(parts) else ""
            if before and before not in " ([" and not full_width_mark(before):
                out.append(("prose", " "))
            out.append((kind, chunk))
            if after and after not in " )]," and not full_width_mark(after):
                out.append(("prose", " "))
        else:
            out.append((kind, chunk))
    return out


def text_of(parts):
    """The text of inline parts, as one string."""
    return "".join(chunk for kind, chunk in parts)


def table(rows):
    """A table as blocks: its first cell as an entry, marked apart from the
    headings, its lines hanging under its text, then each other cell after
    its column's heading.  A column that sets one cell's code in 「」 sets
    all its code so, that its values look alike."""
    cells = [[c.strip() for c in row.strip().strip("|").split("|")] for row in rows]
    head, body = [text_of(inline_apart(c)) for c in cells[0]], cells[2:]
    brackets = [any(bracketed(code) for row in body for code in CODE.findall(row[k]))
                for k in range(len(head))]
    out = []
    for row in body:
        out += wrap(inline_apart(row[0], brackets[0]), "● ", "   ")
        for name, cell, both in zip(head[1:], row[1:], brackets[1:]):
            out += wrap([("prose", f"{name}：")] + inline_apart(cell, both), "  ", "    ")
        out.append("")
    return out


def code_line(line):
    """A line of a code block as the guide shows it."""
    return ("  " + line.expandtabs(TAB)).rstrip()


def convert(markdown, version):
    # The README says <バージョン> where the guide names the version.
    markdown = markdown.replace("<バージョン>", version)
    title = f"cubicfit {version}（Windows版）はじめにお読みください"
    out = [title, "=" * columns(title), ""]
    lines = markdown.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            i += 1
            while not lines[i].startswith("```"):
                out.append(code_line(lines[i]))
                i += 1
            out.append("")
        elif line.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                rows.append(lines[i])
                i += 1
            out += table(rows)
            continue
        elif line.startswith("# ") or line.startswith("!["):
            pass
        elif re.fullmatch(r"\[[^\]]*\]\([^)]*\)", line):
            pass
        elif line.startswith("## "):
            heading = text_of(inline_apart(line[3:]))
            out += ["", heading, "-" * columns(heading), ""]
        elif line.startswith("### "):
            out += ["■ " + text_of(inline_apart(line[4:])), ""]
        elif m := re.match(r"( *)- (.*)", line):
            depth = len(m.group(1)) // 2
            out += wrap(inline_apart(m.group(2)), "  " * depth + "・", "  " * depth + "  ")
            if i + 1 < len(lines) and not re.match(r" *- ", lines[i + 1]):
                out.append("")
        elif m := re.match(r"(\d+)\. (.*)", line):
            out += wrap(inline_apart(m.group(2)), f"{m.group(1)}. ", "   ")
            if i + 1 < len(lines) and not re.match(r"\d+\. ", lines[i + 1]):
                out.append("")
        elif line.strip():
            out += wrap(inline_apart(line), "", "")
            out.append("")
        i += 1
    text = "\n".join(out)
    text = re.sub(r"\n{3,}", "\n\n", text).strip("\n") + "\n"
    return text


# Pieces of the README that the guide must keep on one line each: code
# spans, quoted names and menu paths, products with their versions, ranges,
# numbers with their units, katakana words and the Windows terms.
CODE = re.compile(r"`([^`]+)`")
WHOLE = [CODE, QUOTED, re.compile(r"(?:Windows|gnuplot) \d+(?:\.\d+)*"), RANGE, NOTICE,
         re.compile(r"\d+ (?:KiB|MiB|GiB|KB|MB|GB)|\d+(?:ミリ秒|進数|桁目|か所|通り)"),
         re.compile(f"[{KATAKANA}]+(?: [{KATAKANA}]+)*"), re.compile("|".join(TERMS))]
# Kana and kanji, the list mark ・ aside.
JAPANESE = re.compile(r"[\u3041-\u309f\u30a0-\u30fa\u30fc-\u30ff\u4e00-\u9fff]")


def readme_lines(markdown, code=False):
    """The README's lines outside code blocks, or with code those inside."""
    inside = False
    for line in markdown.splitlines():
        if line.startswith("```"):
            inside = not inside
        elif inside == code:
            yield line


def cut_across(piece, breaks):
    """Whether the piece runs across one of the breaks (pairs of lines),
    the break taking the place of a blank of its own or of none."""
    for above, below in breaks:
        above, below = above.strip(" "), below.strip(" ")
        # Searched from where it can no longer end on the line above, the
        # piece crosses the break if it starts before it.
        start = max(0, len(above) - len(piece) + 1)
        if any(0 <= (above + joint + below).find(piece, start) < len(above) for joint in ("", " ")):
            return True
    return False


def layout_faults(markdown, version, guide):
    """What in the guide breaks its layout's rules, as a list of sentences:
    a line wider than Notepad or holding a tab or a superscript; a line
    that starts or ends with a character Japanese does not let start or
    end one (a list's ・ aside); a paragraph's last line of fewer than three
    characters besides its closing marks; a blank beside a full-width bracket; a piece of
    the README that must stay whole cut across lines, or a long message cut
    inside a sentence; code of three characters or more run into the
    Japanese prose, and code that starts with a blank or holds a run of
    blanks not set in 「」; in
    the README, a double blank line and a full-width bracket in code."""
    faults = []
    lines = guide.splitlines()
    for above, line in zip([""] + lines, lines):
        if above.strip() and short(line.strip()) and JAPANESE.search(line):
            faults.append(f"a short last line: {line}")
        if re.search(f"[）」] (?={JAPANESE.pattern})|(?<={JAPANESE.pattern}) [（「]", line):
            faults.append(f"a blank beside a full-width bracket: {line}")
    if "\n\n\n" in markdown:
        at = markdown.index("\n\n\n")
        faults.append(f"a double blank line in the README after: {markdown[:at].splitlines()[-1]}")
    for line in lines:
        body = line.lstrip(" ")
        if columns(line) > WIDTH:
            faults.append(f"wider than {WIDTH} columns: {line}")
        if "\t" in line:
            faults.append(f"a tab: {line}")
        if any(superscript(ch) for ch in line):
            faults.append(f"a superscript: {line}")
        if body and body[0] in NO_START and not body.startswith("・"):
            faults.append(f"starts with {body[0]}: {line}")
        if line and line[-1] in NO_END:
            faults.append(f"ends with {line[-1]}: {line}")
    markdown = markdown.replace("<バージョン>", version)
    readme = list(readme_lines(markdown))
    # Where the guide broke the README's lines: not between two lines of a
    # code block, which are the README's own.
    block = {code_line(line) for line in readme_lines(markdown, code=True)}
    breaks = [(above, below) for above, below in zip(lines, lines[1:]) if not {above, below} <= block]
    # Words the README writes both as code and in the prose (cubicfit)
    # cannot tell where the code went.
    prose = CODE.sub(" ", "\n".join(readme))
    for source in readme:
        for pattern in WHOLE:
            for m in pattern.finditer(source):
                piece = m.group(1) if pattern.groups else m.group(0)
                if columns(piece) > WIDTH - 8 or piece.strip() != piece:
                    continue
                if cut_across(piece, breaks):
                    faults.append(f"cut across lines: {piece}")
        for m in CODE.finditer(source):
            piece = m.group(1)
            if re.search("[（）「」]", piece):
                faults.append(f"a full-width bracket in code: {piece}")
            if bracketed(piece) and not any(f"「{piece}」" in line for line in lines):
                kind = "starts with a blank" if piece.startswith(" ") else "holds a run of blanks"
                faults.append(f"code that {kind}, not in 「」: {piece}")
            for sentence in re.findall(r"[^。]+。", piece):
                if columns(sentence) <= WIDTH - 8 and not any(sentence in line for line in lines):
                    faults.append(f"cut inside a sentence: {sentence}")
            if len(piece) < 3 or piece.strip() != piece or piece in prose:
                continue
            for line in lines:
                for at in (k for k in range(len(line)) if line.startswith(piece, k)):
                    beside = line[at - 1:at] + line[at + len(piece):at + len(piece) + 1]
                    if JAPANESE.search(beside):
                        faults.append(f"code run into the prose: {line.strip()}")
    return sorted(set(faults))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("source")
    parser.add_argument("output")
    args = parser.parse_args()
    with open(args.source, encoding="utf-8") as f:
        markdown = f.read()
    text = convert(markdown, args.version)
    faults = layout_faults(markdown, args.version, text)
    if faults:
        raise SystemExit("the guide breaks its layout's rules:\n" + "\n".join(faults))
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "w", encoding="utf-8-sig", newline="\r\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
