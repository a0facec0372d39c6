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
indented with their tabs expanded.  Powers that Notepad's fonts lack (t⁰,
2⁻⁵⁰) are written in words (tの0乗, 2の−50乗).  Pictures and the link to
the English README are left out.

Lines break only between pieces that must stay whole: a code span (set
apart from the prose by blanks), a quoted name (「…」), a product with its
version (Windows 11), a number with its unit (64 KiB, 16進数), an ASCII
word, or one Japanese character; a mark that may not start a line
(、。」）…) or end one (「（…) is glued to its neighbour, so that the rules of
JIS X 4051 hold for whole pieces.  layout_faults checks the made guide
against those rules and the README; the guide is not written when it
finds a fault.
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


def columns(text):
    """Display width in Notepad: wide and ambiguous characters take two."""
    width = 0
    for ch in text:
        if ch == "\t":
            width += TAB - width % TAB
        else:
            width += 2 if unicodedata.east_asian_width(ch) in "WFA" else 1
    return width


# Superscripts that Notepad's fonts have (Latin-1's ¹ ² ³), and those they
# lack, which are written in words.
SUPERSCRIPTS = "⁰¹²³⁴⁵⁶⁷⁸⁹⁻"
PLAIN = str.maketrans(SUPERSCRIPTS, "0123456789−")


def powers(text):
    """Each power whose superscript Notepad cannot show, in words."""
    def words(m):
        exponent = m.group(2)
        if all(ch in "¹²³" for ch in exponent):
            return m.group(0)
        return f"{m.group(1)}の{exponent.translate(PLAIN)}乗"
    return re.sub(f"([0-9A-Za-z]+)([{SUPERSCRIPTS}]+)", words, text)


# Where a line may not break: multi-word product names, and a product's
# name with its version (Windows 11, gnuplot 5).
PRODUCTS = ["Firefox ESR", "GNU Octave", "Microsoft Edge", "Google Chrome"]
VERSIONED = re.compile(r"(?<![A-Za-z])([A-Za-z][A-Za-z+]*) (\d+(?:\.\d+)*)(?![0-9.])")
# A number and its unit, as one piece: 64 KiB, 100ミリ秒, 16進数, 第6位,
# 2の−50乗.
UNITS = ("ミリ秒|秒|進数|個目|個|桁|行目|行|列目|列|回|種類|文字|乗|番目|位|"
         "年|月|日|時間|分|倍|KiB|MiB|KB|MB|GB|ms")
NUMBER = re.compile(rf"[0-9A-Za-z]+の−?[0-9]+乗|第?[0-9]+(?:[.,][0-9]+)*(?: ?(?:{UNITS}))")
QUOTED = re.compile(r"「[^「」]*」")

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
    text = re.sub(r"[\[(][ -~]{1,20}?[\])]", lambda m: m.group(0).replace(" ", KEEP), text)
    for name in PRODUCTS:
        text = text.replace(name, name.replace(" ", KEEP))
    text = VERSIONED.sub(lambda m: m.group(1) + KEEP + m.group(2), text)
    return NUMBER.sub(lambda m: m.group(0).replace(" ", KEEP), text)


# The pieces of prose, in the order they are tried at each place: a quoted
# name, a number with its unit, a blank, an ASCII word (KEEP joining words
# that belong together), any other single character.
PIECE = re.compile(rf"{QUOTED.pattern}|{NUMBER.pattern}| |[!-~{KEEP}]+|.")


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
        blank = piece.rfind(KEEP, 0, fit)
        cut = blank + 1 if blank > 0 else fit
        while 1 < cut < len(piece) and piece[cut] in NO_START:
            cut -= 1
        parts.append(piece[:cut].rstrip(KEEP))
        piece = piece[cut:]
    return parts + [piece]


def wrap(parts, first, rest):
    """Lines of at most WIDTH columns, starting with `first`, then `rest`,
    broken only between pieces."""
    lines = []
    line, bare = first, True  # bare: nothing after the line's prefix yet
    for piece in pieces(parts):
        if piece == " " and bare:
            continue
        if columns(line + piece) > WIDTH and not bare:
            lines.append(line.rstrip())
            line, bare = rest, True
            if piece == " ":
                continue
        if columns(line + piece) > WIDTH:
            cut = hard_split(piece, WIDTH - columns(line), WIDTH - columns(rest))
            for part in cut[:-1]:
                lines.append(line + part)
                line = rest
            piece = cut[-1]
        line += piece
        bare = False
    lines.append(line.rstrip())
    return [line.replace(KEEP, " ") for line in lines]


def full_width_mark(ch):
    """A full-width punctuation mark (、。：「」（）…), which needs no blank
    to set code apart from it."""
    return unicodedata.east_asian_width(ch) in "WF" and unicodedata.category(ch)[0] == "P"


def inline_apart(text):
    """inline(text) with a blank between each code span and the prose
    around it, except beside a blank, a bracket or a full-width mark."""
    parts = inline(text)
    out = []
    for k, (kind, chunk) in enumerate(parts):
        if kind == "code":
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
    headings, then each other cell after its column's heading."""
    cells = [[c.strip() for c in row.strip().strip("|").split("|")] for row in rows]
    head, body = [text_of(inline_apart(c)) for c in cells[0]], cells[2:]
    out = []
    for row in body:
        out += wrap(inline_apart(row[0]), "● ", "  ")
        for name, cell in zip(head[1:], row[1:]):
            out += wrap([("prose", f"{name}：")] + inline_apart(cell), "  ", "    ")
        out.append("")
    return out


def convert(markdown, version):
    # The README says <版> where the guide names the version.
    markdown = markdown.replace("<版>", version)
    title = f"cubicfit {version}（Windows版） はじめにお読みください"
    out = [title, "=" * columns(title), ""]
    lines = markdown.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            i += 1
            while not lines[i].startswith("```"):
                out.append(("  " + lines[i].expandtabs(TAB)).rstrip())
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
# spans, quoted names, products with their versions, numbers with their
# units.
CODE = re.compile(r"`([^`]+)`")
WHOLE = [CODE, QUOTED, re.compile(r"Windows \d+|gnuplot \d+"),
         re.compile(r"\d+ (?:KiB|MB)|\d+(?:ミリ秒|進数)")]
# Kana and kanji, the list mark ・ aside.
JAPANESE = re.compile(r"[\u3041-\u309f\u30a0-\u30fa\u30fc-\u30ff\u4e00-\u9fff]")


def prose_lines(markdown):
    """The README's lines outside code blocks."""
    inside = False
    for line in markdown.splitlines():
        if line.startswith("```"):
            inside = not inside
        elif not inside:
            yield line


def layout_faults(markdown, version, guide):
    """What in the guide breaks its layout's rules, as a list of sentences:
    a line wider than Notepad or holding a tab or a superscript that its
    fonts lack; a line that starts or ends with a character Japanese does
    not let start or end one (a list's ・ aside); a piece of the README
    that must stay whole cut across lines; code of three characters or
    more run into the Japanese prose."""
    faults = []
    lines = guide.splitlines()
    for line in lines:
        body = line.lstrip(" ")
        if columns(line) > WIDTH:
            faults.append(f"wider than {WIDTH} columns: {line}")
        if "\t" in line:
            faults.append(f"a tab: {line}")
        if set(line) & set("⁰⁴⁵⁶⁷⁸⁹⁻"):
            faults.append(f"a superscript Notepad's fonts lack: {line}")
        if body and body[0] in NO_START and not body.startswith("・"):
            faults.append(f"starts with {body[0]}: {line}")
        if line and line[-1] in NO_END:
            faults.append(f"ends with {line[-1]}: {line}")
    joined = "".join(line.strip(" ") for line in lines)
    readme = list(prose_lines(markdown.replace("<版>", version)))
    # Words the README writes both as code and in the prose (cubicfit)
    # cannot tell where the code went.
    prose = CODE.sub(" ", "\n".join(readme))
    for source in readme:
        for pattern in WHOLE:
            for m in pattern.finditer(source):
                piece = m.group(1) if pattern.groups else m.group(0)
                if columns(piece) > WIDTH - 8 or piece.strip() != piece:
                    continue
                if sum(line.count(piece) for line in lines) < joined.count(piece):
                    faults.append(f"cut across lines: {piece}")
        for m in CODE.finditer(source):
            piece = m.group(1)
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
