#!/usr/bin/env python3
"""The one home of what the program says: src/texts.json, made into what
needs it.

  texts.py header TEXTS OUTPUT    the program's header: the file names, and
                                  each text in Shift_JIS (CP932), every byte
                                  an escape
  texts.py check SOURCE_DIR       exit 1, naming the file, when the messages
                                  table of README.md, README.ja.md or the
                                  manual page is not the one made from
                                  src/texts.json
  texts.py write SOURCE_DIR       put the tables made from it in place

The check also fails a document that quotes in backticks a Japanese text
that the program does not write (a path, a file name or a placeholder,
with any of < > \\ % . /, is not taken for a quote of the program), and
one that writes a package's name with its version out by hand
(cubicfit-1.0-win64, cubicfit_1.0_amd64.deb, cubicfit\\-1.0\\-win64 in
the manual page): the version's home is project() in CMakeLists.txt, and
the documents say <version> (<バージョン> in Japanese), which the
packages' copies get filled in.

The page reads the same file (web/build_page.py).
"""
import json
import pathlib
import re
import sys
import textwrap

# Where each document's table stands: the heading it follows, and the
# header rows that open it.
README_HEAD = "## Messages and exit status"
README_ROWS = ["| Message | Meaning | What to do | Exit status |", "|---|---|---|---|"]
JA_HEAD = "## メッセージと終了コード"
JA_ROWS = ["| メッセージ | 意味 | 主な原因と対処 | 終了コード |", "|---|---|---|---|"]
MAN_START = '.\\" The messages, made from src/texts.json by cmake/texts.py.'
MAN_END = '.\\" End of the messages.'


def load(path):
    return json.loads(pathlib.Path(path).read_text(encoding="utf-8"))


def console_line(texts, line):
    """A console line as the program writes it, without its line end."""
    text = texts["texts"][line["text"]]
    if "file" in line:
        return f"{text} : {texts['files'][line['file']]} "
    return text


def header(texts):
    out = ["// Made from src/texts.json by cmake/texts.py: do not edit.", ""]
    for role, name in texts["files"].items():
        out.append(f'constexpr char {role}_name[] = "{name}";')
    for name, text in texts["texts"].items():
        escaped = "".join(f"\\x{b:02x}" for b in text.encode("cp932"))
        out.append(f'constexpr char {name}[] = "{escaped}";  // {text}')
    return "\n".join(out) + "\n"


def markdown_table(texts, rows, language):
    out = list(rows)
    for line in texts["lines"]:
        meaning, remedy = line[language]
        out.append(f"| `{console_line(texts, line)}` | {meaning} | {remedy} | {line['status']} |")
    return out


SUPERSCRIPT = str.maketrans("⁻⁰¹²³⁴⁵⁶⁷⁸⁹", "-0123456789")


def roff(text):
    """Markdown prose as the manual page's roff lines: code in bold, powers
    as ^, each sentence on a line of its own, no line over 80 bytes."""
    text = re.sub(r"[⁻⁰¹²³⁴⁵⁶⁷⁸⁹]+", lambda m: "^" + m.group(0).translate(SUPERSCRIPT), text)
    text = text.replace("\\", "\\e").replace("-", "\\-")
    text = re.sub(r"`([^`]*)`", r"\\fB\1\\fR", text)
    lines = []
    for sentence in re.split(r"(?<=[.;]) ", text):
        lines += textwrap.wrap(sentence, 78, break_long_words=False, break_on_hyphens=False)
    return lines


def man_block(texts):
    # Japanese has no blanks to break at: a break is allowed after each
    # 、 and 。, and the block is not adjusted.
    out = [MAN_START, ".na"]
    for line in texts["lines"]:
        said = console_line(texts, line).rstrip(" ")
        said = said.replace("、", "、\\:").replace("。", "。\\:").removesuffix("\\:")
        meaning, remedy = line["en"]
        out += [".TP", f'.B "{said}"', *roff(meaning), *roff(remedy), f"Exit status {line['status']}."]
    out += [".ad", MAN_END]
    return out


def replace_table(lines, head, table):
    """lines with the table after `head` replaced; None without one."""
    try:
        at = lines.index(head)
    except ValueError:
        return None
    start = next((i for i in range(at, len(lines)) if lines[i].startswith("|")), None)
    if start is None:
        return None
    end = start
    while end < len(lines) and lines[end].startswith("|"):
        end += 1
    return lines[:start] + table + lines[end:]


def replace_block(lines, block):
    if MAN_START not in lines or MAN_END not in lines:
        return None
    start, end = lines.index(MAN_START), lines.index(MAN_END)
    return lines[:start] + block + lines[end + 1:]


def documents(source, texts):
    """Each document: its path, its lines, and its lines as they should be."""
    for name, make in [
        ("README.md", lambda ls: replace_table(ls, README_HEAD, markdown_table(texts, README_ROWS, "en"))),
        ("README.ja.md", lambda ls: replace_table(ls, JA_HEAD, markdown_table(texts, JA_ROWS, "ja"))),
        ("cubicfit.1", lambda ls: replace_block(ls, man_block(texts))),
    ]:
        path = source / name
        lines = path.read_text(encoding="utf-8").split("\n")
        yield path, lines, make(lines)


def main(argv):
    if len(argv) == 4 and argv[1] == "header":
        pathlib.Path(argv[3]).write_text(header(load(argv[2])), encoding="utf-8")
        return 0
    if len(argv) == 3 and argv[1] in ("check", "write"):
        source = pathlib.Path(argv[2])
        texts = load(source / "src" / "texts.json")
        status = 0
        said = [*texts["texts"].values(), *(console_line(texts, line) for line in texts["lines"])]
        for path, lines, wanted in documents(source, texts):
            # write judges the quotes of the document as it leaves it, so
            # that an edited message's old table fails nothing.
            judged = wanted if argv[1] == "write" and wanted is not None else lines
            for number, line in enumerate(judged, 1):
                for quoted in re.findall(r"`([^`]*)`", line):
                    japanese = re.search(r"[\u3040-\u30ff\u4e00-\u9fff]", quoted)
                    if japanese and not re.search(r"[<>\\%./]", quoted) and not any(quoted in s for s in said):
                        print(f"{path}:{number}: `{quoted}` is not what the program says (src/texts.json)")
                        status = 1
                if re.search(r"cubicfit(?:\\?-|_)\d", line):
                    print(f"{path}:{number}: a version written by hand; write <version> (<バージョン>)")
                    status = 1
            if wanted is None:
                print(f"{path}: no messages table where cmake/texts.py looks for one")
                status = 1
            elif wanted != lines:
                if argv[1] == "write":
                    path.write_text("\n".join(wanted), encoding="utf-8")
                    print(f"{path}: messages table written")
                else:
                    print(f"{path}: the messages table is not the one made from src/texts.json; "
                          f"edit src/texts.json, then run: python3 cmake/texts.py write .")
                    status = 1
        return status
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
