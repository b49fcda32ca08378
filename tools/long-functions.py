#!/usr/bin/env python3
"""Lists the functions longer than a limit (60 lines unless given), longest first.

A function's length runs from the first line of its signature to its closing
brace. Functions defined at namespace scope and inside class bodies count;
lambdas and blocks inside a function belong to that function. Comments,
string and character literals and preprocessor lines are blanked before
braces are read, so a brace in a string or a macro does not confuse the
count. Folders named tests are skipped.

    tools/long-functions.py [--limit N] [paths...]   (default: src server lobby plugins keys)

Exits 1 when any function is over the limit, so it can guard a build.
"""
import argparse
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".cc", ".h", ".hpp")
DEFAULT_PATHS = ("src", "server", "lobby", "plugins", "keys")
ACCESS_LABEL = re.compile(r"^\s*(?:(?:public|private|protected|signals|slots)\s*:\s*)+")
SCOPE_KEYWORDS = re.compile(r"^\s*(?:template\s*<.*>\s*)?(namespace|class|struct|union|enum|extern)\b", re.S)


def blank_comments_and_literals(text):
    """The text with comments and literals replaced by spaces, newlines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i)
            delimiter = text[i + 2:open_paren]
            j = text.find(")" + delimiter + '"', open_paren)
            j = n if j < 0 else j + len(delimiter) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            # A digit separator (1'000) is not a character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum() and \
                    not text[i - 1].isalpha():
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(" " * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def without_preprocessor_lines(text):
    return re.sub(r"(?m)^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def functions(path):
    """(name, first line, length) of each function defined in the file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = without_preprocessor_lines(blank_comments_and_literals(f.read()))
    line_of = lambda offset: text.count("\n", 0, offset) + 1
    found = []
    # Each open brace: "scope" (namespace, class), "body" (a function, with
    # its name and first line) or "other" (anything else).
    stack = []
    header_start = 0  # where the text leading up to the next brace begins
    inside_function = lambda: any(kind != "scope" for kind, _, _ in stack)
    for i, c in enumerate(text):
        if c == "{":
            if inside_function():
                stack.append(("other", 0, ""))
                continue
            header = ACCESS_LABEL.sub("", text[header_start:i])
            before_paren = header.split("(")[0]
            if SCOPE_KEYWORDS.match(header):
                is_enum = re.match(r"\s*enum\b", header)
                stack.append(("other" if is_enum else "scope", 0, ""))
            elif "(" not in header or ("=" in before_paren and "operator" not in before_paren):
                stack.append(("other", 0, ""))
            else:
                first = i - len(header.lstrip())
                names = re.findall(r"([~\w:]+(?:\s*operator\s*[^\s(]+)?)\s*\(", header)
                stack.append(("body", line_of(first), names[0] if names else "?"))
                # The signature stays open until the body closes: a brace
                # initialiser in a constructor's list closes back into it.
                continue
            header_start = i + 1
        elif c == "}" and stack:
            kind, start, name = stack.pop()
            if kind == "body":
                if text[i + 1:].lstrip()[:1] in (",", "{"):
                    continue  # a brace initialiser in a constructor's list: the signature goes on
                found.append((name, start, line_of(i) - start + 1))
            header_start = i + 1
        elif c == ";" and not inside_function():
            header_start = i + 1
    return found


def source_files(paths):
    for root in paths:
        if os.path.isfile(root):
            yield root
            continue
        for folder, folders, files in os.walk(root):
            # Tests are tables of cases and read top to bottom; they are not held to the limit.
            folders[:] = [f for f in folders if f != "tests"]
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.join(folder, name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--limit", type=int, default=60)
    parser.add_argument("paths", nargs="*", default=DEFAULT_PATHS)
    args = parser.parse_args()
    long_ones = []
    for path in source_files(p for p in args.paths if os.path.exists(p)):
        for name, start, length in functions(path):
            if length > args.limit:
                long_ones.append((length, f"{path}:{start}", name))
    for length, where, name in sorted(long_ones, reverse=True):
        print(f"{length:4d}  {where}  {name}")
    sys.stdout.flush()
    print(f"{len(long_ones)} function(s) over {args.limit} lines", file=sys.stderr)
    return 1 if long_ones else 0


if __name__ == "__main__":
    sys.exit(main())
