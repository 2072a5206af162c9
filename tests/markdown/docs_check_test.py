#!/usr/bin/python3
"""docs_check.py on small documents, each with one fault it must report (and one without)."""

import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "docs_check.py")
FENCE = "```"

CASES = [
    # (what, document, findings as FILE:LINE: text with FILE the document's name)
    ("sound", "# T\n\n" + FENCE + "sh\nmake\n" + FENCE + "\n\n## A\n\n[b](b.md#a-title)\n", []),
    # Text after a closing fence: the block runs on, and the next section is code.
    ("text after a fence",
     "# T\n\n" + FENCE + "sh\nmake\n" + FENCE + " Then more.\n\n## Time series\n\n"
     + FENCE + "\nx\n" + FENCE + "\n",
     ["a.md:5: a fence inside the code block opened at line 3",
      "a.md:7: a heading shown as code, in the block opened at line 3",
      "a.md:11: the code block opened here is not closed before line 11"]),
    ("never closed", "# T\n\n" + FENCE + "\nmake\n\n## A\n",
     ["a.md:3: the code block opened here is not closed before line 6"]),
    ("a comment as a title", "# T\n\n" + FENCE + "\n" + FENCE + "\n# not a title\n",
     ["a.md:5: a second title: 'not a title'"]),
    ("no title first", "Text.\n\n# T\n", ["a.md:1: the document does not begin with its title"]),
    ("indented code", "# T\n\n    make\n",
     ["a.md:3: a code block without a fence (indented text?)"]),
    ("links", "# T\n\n[x](missing.md) ![y](b.md#no-such) [z](https://example.org/x)\n",
     ["a.md:3: link to a missing file: missing.md", "a.md:3: no heading 'no-such' in b.md"]),
]


def main():
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "b.md"), "w") as f:
            f.write("# A title\n")
        for what, text, expected in CASES:
            with open(os.path.join(work, "a.md"), "w") as f:
                f.write(text)
            done = subprocess.run([sys.executable, CHECK, "a.md"], cwd=work,
                                  capture_output=True, text=True)
            got = done.stdout.splitlines()
            if got != expected or done.returncode != (1 if expected else 0) or done.stderr:
                failed += 1
                print("%s: got %r (status %d, %s), expected %r"
                      % (what, got, done.returncode, done.stderr.strip(), expected))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
