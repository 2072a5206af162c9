#!/usr/bin/python3
"""Checks Markdown documents as cmark-gfm (GitHub's renderer) reads them, and the citation file.

For each document:
- every code block opens and closes with a fence: none runs to the end of the document, and
  no line inside one looks like a fence or a section heading (a fence with text after it does
  not close a block, so the prose and headings that follow would be shown as code);
- there is one title (a level-1 heading) and it comes first: a shell comment that escaped a
  broken code block would become another;
- every relative link or image names a file that exists, and an anchor a heading there.

With --citation, the citation file holds the fields a citation needs and the given version.
Exit status 1 with one line per finding, FILE:LINE: what.
"""

import argparse
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

NS = "{http://commonmark.org/xml/1.0}"
FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
# A section heading (level 2 and below); a shell or Python comment in code is "# ...".
SECTION = re.compile(r"^#{2,6} \S")


def parse(path):
    xml = subprocess.run(["cmark-gfm", "-t", "xml", "--sourcepos", "-e", "table", path],
                         check=True, capture_output=True).stdout
    return ET.fromstring(xml)


def lines_of(node):
    """First and last source line of a node (1-based)."""
    start, end = node.get("sourcepos").split("-")
    return int(start.split(":")[0]), int(end.split(":")[0])


def text_of(node):
    return "".join(t.text or "" for t in node.iter() if t.tag in (NS + "text", NS + "code"))


def slug(heading):
    """The anchor GitHub gives a heading: lower case, punctuation dropped, spaces as '-'."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def check_markdown(path, problems):
    source = open(path, encoding="utf-8").read().split("\n")
    doc = parse(path)
    last_line = len(source) - (source[-1] == "")

    for block in doc.iter(NS + "code_block"):
        first, last = lines_of(block)
        opening = FENCE.match(source[first - 1])
        if not opening:
            problems.append("%s:%d: a code block without a fence (indented text?)" % (path, first))
            continue
        closing = FENCE.match(source[last - 1]) if last > first else None
        if not closing or source[last - 1].strip().strip(opening.group(1)[0]):
            problems.append("%s:%d: the code block opened here is not closed before line %d"
                            % (path, first, min(last, last_line)))
        for n in range(first + 1, last):
            if FENCE.match(source[n - 1]):
                problems.append("%s:%d: a fence inside the code block opened at line %d"
                                % (path, n, first))
            elif SECTION.match(source[n - 1]):
                problems.append("%s:%d: a heading shown as code, in the block opened at line %d"
                                % (path, n, first))

    headings = list(doc.iter(NS + "heading"))
    titles = [h for h in headings if h.get("level") == "1"]
    first_block = next(iter(doc), None)
    if first_block is None or first_block.tag != NS + "heading" or first_block.get("level") != "1":
        problems.append("%s:1: the document does not begin with its title" % path)
    for h in titles[1:]:
        problems.append("%s:%d: a second title: %r" % (path, lines_of(h)[0], text_of(h)))

    here = os.path.dirname(path)
    for node in list(doc.iter(NS + "link")) + list(doc.iter(NS + "image")):
        target = node.get("destination")
        if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
            continue  # a URL or mailto:, not a file of the project
        name, _, anchor = target.partition("#")
        file = os.path.normpath(os.path.join(here, name)) if name else path
        line = lines_of(node)[0]
        if not os.path.exists(file):
            problems.append("%s:%d: link to a missing file: %s" % (path, line, target))
        elif anchor and file.endswith(".md"):
            anchors = {slug(text_of(h)) for h in parse(file).iter(NS + "heading")}
            if anchor not in anchors:
                problems.append("%s:%d: no heading %r in %s" % (path, line, anchor, file))


def check_citation(path, version, problems):
    import yaml

    with open(path, encoding="utf-8") as f:
        cff = yaml.safe_load(f)
    for key in ("cff-version", "message", "title", "authors", "version", "license"):
        if not cff.get(key):
            problems.append("%s: no %s" % (path, key))
    if str(cff.get("version")) != version:
        problems.append("%s: version %s, the project's is %s" % (path, cff.get("version"), version))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--citation", help="the citation file (CITATION.cff)")
    parser.add_argument("--version", help="the version the citation must name")
    parser.add_argument("markdown", nargs="*")
    args = parser.parse_args()
    problems = []
    for path in args.markdown:
        check_markdown(path, problems)
    if args.citation:
        check_citation(args.citation, args.version, problems)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
