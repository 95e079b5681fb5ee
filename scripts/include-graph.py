#!/usr/bin/env python3
"""The include graph of src/ by folder: every #include "folder/file.h" that runs upward or
sideways outside the allowed layer edges, and every cycle between folders.

Usage: scripts/include-graph.py [--verbose]    (exit status 1 when anything is wrong)
"""
import os
import re
import sys

# Each folder with the folders it may include (directly or through a lower layer).
LAYERS = ["platform", "support", "openpgp", "ui", "keyring", "pgprun",
          "message", "groups", "keymgmt", "editor", "control"]
RANK = {"platform": 0, "support": 1, "openpgp": 2, "ui": 3, "keyring": 4, "pgprun": 5,
        "message": 6, "groups": 6, "keymgmt": 6, "editor": 6, "control": 7}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def allowed(source, target):
    if source == target:
        return True
    if source not in RANK or target not in RANK:
        return False
    return RANK[target] < RANK[source]


def main():
    verbose = "--verbose" in sys.argv
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    edges = {}
    wrong = []
    for folder, _, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        if rel == ".":
            continue
        source = rel.split(os.sep)[0]
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                if target == source:
                    continue
                edges.setdefault(source, {}).setdefault(target, 0)
                edges[source][target] += 1
                if not allowed(source, target):
                    wrong.append((os.path.join("src", rel, name), target))
    print("folder edges (includes):")
    for source in sorted(edges, key=lambda s: RANK.get(s, 99)):
        line = ", ".join(f"{t} {n}" for t, n in sorted(edges[source].items(),
                                                         key=lambda kv: RANK.get(kv[0], 99)))
        print(f"  {source:9} -> {line}")
    # Cycles: a folder that reaches itself through the folder edges.
    cycles = set()

    def walk(start, node, path):
        for nxt in edges.get(node, {}):
            if nxt == start:
                cycles.add(tuple(sorted(path)))
            elif nxt not in path:
                walk(start, nxt, path + [nxt])
    for start in edges:
        walk(start, start, [start])
    print(f"includes outside the allowed edges: {len(wrong)}")
    if verbose or len(wrong) <= 40:
        for path, target in wrong:
            print(f"  {path} -> {target}/")
    print(f"cycles between folders: {len(cycles)}")
    for cycle in sorted(cycles):
        print("  " + " <-> ".join(cycle))
    return 1 if wrong or cycles else 0


if __name__ == "__main__":
    sys.exit(main())
