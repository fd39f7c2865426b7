#!/usr/bin/env python3
"""Fails when a name with linkage is defined twice across the deliverables' code (src/).

The deliverables are built from object libraries that tests and tools link side by side, so a
class, struct, union or enum defined at namespace scope in two files, or a free function with the
same parameters defined in two files, breaks the one-definition rule as soon as one program links
both: the linker keeps one of the inline members and the other file runs it on its own layout.
Names in an anonymous namespace, static functions and extern "C" entry points (each library's
contract, alike by design) are left out.

    one_definition.py <folder of the sources>
"""
import os
import re
import sys
from collections import defaultdict

TYPE_HEAD = re.compile(
    r"(?:^|[\s>])(?:typedef\s+)?(class|struct|union|enum(?:\s+(?:class|struct))?)\s+"
    r"(?:\[\[[^\]]*\]\]\s*)?(?:[A-Z][A-Z0-9_]+\s+)?([A-Za-z_]\w*)(?:\s+final)?\s*(?::(?!:)[^{}]*)?$")
FUNCTION_HEAD = re.compile(
    r"^(?:template\s*<.*>\s*)?([\w:<>,*&\s\[\]]*?[\w>*&]\s*[*&]*)\s*\b([A-Za-z_]\w*)\s*"
    r"\(([^()]*(?:\([^()]*\)[^()]*)*)\)\s*(?:const\s*)?(?:noexcept\s*)?(?:->\s*[\w:<>,*&\s]+)?$",
    re.S)
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "else", "do", "sizeof", "decltype",
            # Each program has its own.
            "main"}


def stripped(text):
    """The text without comments and without the contents of string and character literals."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            j = text.find("(", i)
            delimiter = ")" + text[i + 2:j] + '"'
            k = text.find(delimiter, j)
            i = n if k < 0 else k + len(delimiter)
            out.append('""')
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append(c + c)
        elif c == "#" and (i == 0 or text[i - 1] == "\n"):
            # A preprocessor line, with its continuations.
            j = i
            while True:
                j = text.find("\n", j)
                if j < 0 or text[j - 1] != "\\":
                    break
                j += 1
            i = n if j < 0 else j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def parameter_types(parameters):
    """The parameter list without names and default values, spaces collapsed."""
    types = []
    depth, current = 0, ""
    for c in parameters + ",":
        if c in "<([":
            depth += 1
        elif c in ">)]":
            depth -= 1
        if c == "," and depth == 0:
            p = current.split("=")[0].strip()
            p = re.sub(r"\s+", " ", p)
            # The last word is the parameter's name where there is a type before it.
            m = re.match(r"^(.*[\w>*&\]])\s*\b[A-Za-z_]\w*$", p)
            if m and not re.fullmatch(r"(const|unsigned|signed|long|short)?\s*\w+", p):
                p = m.group(1)
            types.append(p.replace(" *", "*").replace(" &", "&"))
            current = ""
        else:
            current += c
    return ",".join(t for t in types if t and t != "void")


def definitions(path):
    """The names a file defines at namespace scope: (kind, qualified name, line)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = stripped(f.read())
    found = []
    scopes = []  # ("ns", name) | ("anon",) | ("linkage",) | ("other",)
    head_start = 0
    line = 1
    for i, c in enumerate(text):
        if c == "\n":
            line += 1
        if c in ";}":
            if c == "}" and scopes:
                scopes.pop()
            head_start = i + 1
        elif c == "{":
            head = text[head_start:i].strip()
            at_namespace_scope = all(s[0] in ("ns", "linkage") for s in scopes)
            anonymous = any(s[0] == "anon" for s in scopes)
            qualifier = "::".join(s[1] for s in scopes if s[0] == "ns")
            m = re.fullmatch(r"(?:inline\s+)?namespace\s*([\w:]*)", head)
            if m:
                scopes.append(("ns", m.group(1)) if m.group(1) else ("anon",))
            elif re.fullmatch(r'extern\s*""', head):
                scopes.append(("linkage",))
            else:
                scopes.append(("other",))
                if at_namespace_scope and not anonymous and head:
                    kind, name = None, None
                    tm = TYPE_HEAD.search(head)
                    fm = None if tm else FUNCTION_HEAD.match(head)
                    if tm:
                        kind, name = "type", tm.group(2)
                    elif (fm and "::" not in head.split("(")[0].split()[-1]
                          and fm.group(2) not in KEYWORDS
                          and not re.search(r"\bstatic\b", fm.group(1))
                          and scopes[-2:-1] != [("linkage",)]
                          and not re.match(r"\s*extern\s*\"\"", head)
                          and fm.group(1).strip() not in ("", "return", "else", "new")
                          and "operator" not in head):
                        kind = "function"
                        name = fm.group(2) + "(" + parameter_types(fm.group(3)) + ")"
                    if kind:
                        found.append((kind, (qualifier + "::" if qualifier else "") + name, line))
            head_start = i + 1
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "src"
    where = defaultdict(list)
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                for kind, qualified, line in definitions(path):
                    where[(kind, qualified)].append("%s:%d" % (os.path.relpath(path, root), line))
    clashes = []
    for (kind, qualified), places in sorted(where.items()):
        files = {p.split(":")[0] for p in places}
        if len(files) > 1:
            clashes.append("%s %s is defined in %s" % (kind, qualified, ", ".join(places)))
    if clashes:
        print("%d name(s) defined twice across the deliverables:" % len(clashes))
        print("\n".join(clashes))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
