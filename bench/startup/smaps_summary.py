#!/usr/bin/env python3
"""What a process holds, by mapping: the Pss of a /proc/PID/smaps file (as
`run --keep-frames` saves them) added up per library or kind of anonymous
memory, largest first.

    bench/startup/smaps_summary.py FILE.smaps [--top N]
"""

import argparse
import re
from collections import Counter
from pathlib import Path

HEADER = re.compile(r"^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \d+\s*(.*)$")


def mappings(text):
    """(name, pss KiB, anonymous KiB) for each mapping of the file."""
    name, pss, anonymous = None, 0, 0
    for line in text.splitlines():
        header = HEADER.match(line)
        if header:
            if name is not None:
                yield name, pss, anonymous
            path = header.group(2).strip()
            name = Path(path).name if path.startswith("/") else (path or f"[anonymous {header.group(1)}]")
            pss, anonymous = 0, 0
        elif line.startswith("Pss:"):
            pss = int(line.split()[1])
        elif line.startswith("Anonymous:"):
            anonymous = int(line.split()[1])
    if name is not None:
        yield name, pss, anonymous


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("file", type=Path)
    parser.add_argument("--top", type=int, default=25)
    args = parser.parse_args()
    totals = Counter()
    for name, pss, _anonymous in mappings(args.file.read_text()):
        totals[name] += pss
    print(f"{sum(totals.values()) / 1024:8.1f} MiB  in all")
    for name, kib in totals.most_common(args.top):
        print(f"{kib / 1024:8.1f} MiB  {name}")


if __name__ == "__main__":
    main()
