#!/usr/bin/env python3
"""Makes the zip's Japanese guide from README.ja.md: the same text, laid out
for Notepad.

    guide.py --version VERSION README.ja.md OUTPUT

The guide is plain text in UTF-8 with a byte-order mark (which every
Notepad reads right) and Windows line ends, no line wider than 80 columns
(Notepad's width, a Japanese character taking two), so that Notepad shows
it without scrolling sideways.  Headings are underlined or marked with ■,
each table row becomes a block of "heading：cell" lines under its first
cell marked with ●, list items start with ・, and code is indented with
its tabs expanded.  Powers that Notepad's fonts lack (t⁰, 2⁻⁵⁰) are written
in words (tの0乗, 2の−50乗).  Pictures and the link to the English README
are left out.
"""
import argparse
import os
import re
import unicodedata

WIDTH = 80
TAB = 8
# Characters that may not start a line, and that may not end one.
NO_START = set("、。，．）」』】〕・：；？！ー…%ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ")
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


def inline(text):
    """Markdown's inline marks removed: code quotes, bold, links; powers in
    words."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.replace("**", "")
    return powers(re.sub(r"`([^`]*)`", r"\1", text))


KEEP = "\u00a0"  # a blank that is not a place to break


def keep_together(text):
    """Blanks inside short bracketed ASCII, such as [0, 1] or (x, y), kept
    from breaking."""
    return re.sub(r"[\[(][ -~]{1,20}?[\])]", lambda m: m.group(0).replace(" ", KEEP), text)


def pieces(text):
    """The text cut where a line may break: between words, and between
    Japanese characters."""
    text = keep_together(text)
    out = []
    word = ""
    for ch in text:
        wide = unicodedata.east_asian_width(ch) in "WFA"
        if ch == " ":
            if word:
                out.append(word)
            out.append(" ")
            word = ""
        elif wide:
            if word:
                out.append(word)
            out.append(ch)
            word = ""
        else:
            word += ch
    if word:
        out.append(word)
    return out


def wrap(text, first, rest):
    """Lines of at most WIDTH columns, starting with `first`, then `rest`."""
    lines = []
    line = first
    for piece in pieces(text):
        if columns(line + piece) > WIDTH and line.strip():
            # Keep line-start and line-end rules by moving one character.
            carry = ""
            if piece[0] in NO_START and line and not line.endswith(" "):
                carry, line = line[-1], line[:-1]
            elif line and line[-1] in NO_END:
                carry, line = line[-1], line[:-1]
            lines.append(line.rstrip())
            line = rest + carry
            if piece == " ":
                continue
        line += piece
    lines.append(line.rstrip())
    return [line.replace(KEEP, " ") for line in lines]


def table(rows):
    """A table as blocks: its first cell as a heading, then each other cell
    after its column's heading."""
    cells = [[inline(c.strip()) for c in row.strip().strip("|").split("|")] for row in rows]
    head, body = cells[0], [r for r in cells[2:]]
    out = []
    for row in body:
        out += wrap(row[0], "● ", "  ")
        for name, cell in zip(head[1:], row[1:]):
            out += wrap(f"{name}：{cell}", "  ", "    ")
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
                out.append("  " + lines[i].expandtabs(TAB) if lines[i] else "")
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
            heading = inline(line[3:])
            out += ["", heading, "-" * columns(heading), ""]
        elif line.startswith("### "):
            out += ["■ " + inline(line[4:]), ""]
        elif m := re.match(r"( *)- (.*)", line):
            depth = len(m.group(1)) // 2
            out += wrap(inline(m.group(2)), "  " * depth + "・", "  " * depth + "  ")
            if i + 1 < len(lines) and not re.match(r" *- ", lines[i + 1]):
                out.append("")
        elif m := re.match(r"(\d+)\. (.*)", line):
            out += wrap(inline(m.group(2)), f"{m.group(1)}. ", "   ")
            if i + 1 < len(lines) and not re.match(r"\d+\. ", lines[i + 1]):
                out.append("")
        elif line.strip():
            out += wrap(inline(line), "", "")
            out.append("")
        i += 1
    text = "\n".join(out)
    text = re.sub(r"\n{3,}", "\n\n", text).strip("\n") + "\n"
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("source")
    parser.add_argument("output")
    args = parser.parse_args()
    with open(args.source, encoding="utf-8") as f:
        text = convert(f.read(), args.version)
    too_wide = [line for line in text.splitlines() if columns(line) > WIDTH]
    if too_wide:
        raise SystemExit("wider than 80 columns in the guide:\n" + "\n".join(too_wide))
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "w", encoding="utf-8-sig", newline="\r\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
