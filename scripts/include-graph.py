#!/usr/bin/env python3
"""The include graph of src/ by folder: every #include "folder/file.h" that runs upward or
sideways outside the allowed layer edges, and every cycle between folders. The layers and
their edges are read from CMakeLists.txt (WX_LAYERS and each wx_layer's links), the one
place they are stated.

Usage: scripts/include-graph.py [--verbose]    (exit status 1 when anything is wrong)
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CMAKE_LISTS = os.path.join(HERE, "..", "CMakeLists.txt")


def read_layers():
    """The layers as CMakeLists.txt states them: their order in WX_LAYERS, and for each
    the layers its wx_layer() line links (wx_NAME). A layer may include a folder it
    reaches through those links, directly or through a lower layer."""
    with open(CMAKE_LISTS, encoding="utf-8") as f:
        text = f.read()
    order = re.search(r"^\s*set\(WX_LAYERS\s+([^)]*)\)", text, re.M)
    if not order:
        sys.exit("include-graph: no set(WX_LAYERS ...) in CMakeLists.txt")
    layers = order.group(1).split()
    links = {name: set() for name in layers}
    for name, args in re.findall(r"^\s*wx_layer\((\w+)([^)]*)\)", text, re.M):
        if name in links:
            links[name] = {a[3:] for a in args.split() if a[3:] in links and a.startswith("wx_")}
    reach = {}

    def below(name):
        if name not in reach:
            reach[name] = set()
            for lower in links[name]:
                reach[name] |= {lower} | below(lower)
        return reach[name]
    for name in layers:
        below(name)
    return layers, reach


LAYERS, REACH = read_layers()
RANK = {name: i for i, name in enumerate(LAYERS)}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def allowed(source, target):
    if source == target:
        return True
    if source not in REACH:
        return False
    return target in REACH[source]


def main():
    verbose = "--verbose" in sys.argv
    root = os.path.join(HERE, "..", "src")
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
