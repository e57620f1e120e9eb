#!/usr/bin/env python3
"""Copies tools/cli/Usage.txt (the text kelvane-cli --help prints) into the README's
usage block, the fenced block after the line "<!-- usage: tools/cli/Usage.txt -->".
A test checks that the two agree; run this after editing Usage.txt."""
import pathlib, re

root = pathlib.Path(__file__).resolve().parent.parent.parent
usage = (root / "tools/cli/Usage.txt").read_text()
readme_path = root / "README.md"
readme = readme_path.read_text()
block = re.compile(r"(<!-- usage: tools/cli/Usage.txt -->\n```text\n).*?(```\n)", re.S)
if not block.search(readme):
    raise SystemExit("README.md has no usage block to update")
readme_path.write_text(block.sub(lambda m: m.group(1) + usage + m.group(2), readme, count=1))
