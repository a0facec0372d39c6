#!/usr/bin/env python3
"""Assembles the browser page: one HTML file with everything inlined.

The emscripten loader, the page's script (its modules, with the
program's texts, bundled by esbuild) and its style go in as they are, the
WebAssembly module as base64 and the bundled example as text.
The Content-Security-Policy lists the hash of each inline script and
style, so that nothing else runs and nothing can be fetched.
"""
import argparse
import base64
import hashlib
import pathlib

def csp_hash(text):
    digest = hashlib.sha256(text.encode("utf-8")).digest()
    return "'sha256-" + base64.b64encode(digest).decode("ascii") + "'"


def inline_script(text):
    # Only this sequence could end a <script> element early.
    return text.replace("</script", "<\\/script")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--module", required=True, help="the emscripten loader (.js); the .wasm is beside it")
    parser.add_argument("--bundle", required=True, help="the page's modules bundled into one script")
    parser.add_argument("--source-dir", required=True, help="the folder of page.html and page.css")
    parser.add_argument("--example", required=True, help="korvanel.dat to show at first")
    parser.add_argument("--version", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    src = pathlib.Path(args.source_dir)
    loader = pathlib.Path(args.module)
    wasm = loader.with_suffix(".wasm").read_bytes()
    # The loader first: it defines createCubicfit, which the bundle calls.
    scripts = [inline_script(pathlib.Path(path).read_text(encoding="utf-8")) for path in [loader, args.bundle]]
    style = (src / "page.css").read_text(encoding="utf-8")
    csp = "; ".join([
        "default-src 'none'",
        "script-src " + " ".join(csp_hash(s) for s in scripts) + " 'wasm-unsafe-eval'",
        "style-src " + csp_hash(style),
        "img-src data:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    example = pathlib.Path(args.example).read_text(encoding="ascii")
    page = (src / "page.html").read_text(encoding="utf-8")
    for key, value in [
        ("@CSP@", csp),
        ("@STYLE@", style),
        ("@VERSION@", args.version),
        ("@EXAMPLE@", example.replace("&", "&amp;").replace("<", "&lt;")),
        ("@WASM@", base64.b64encode(wasm).decode("ascii")),
        ("@SCRIPTS@", "\n".join(f"<script>{script}</script>" for script in scripts)),
    ]:
        if key not in page:
            raise SystemExit("page.html has no " + key)
        page = page.replace(key, value, 1)
    pathlib.Path(args.output).write_text(page, encoding="utf-8", newline="\n")


if __name__ == "__main__":
    main()
