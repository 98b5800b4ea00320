#!/usr/bin/env python3
"""The directories of the product and which include which.

Reads every `#include "dir/.../file.h"` of the product's sources (tests,
fuzz targets and benchmarks left out), draws one node per directory and an
arrow from each directory to each one it includes (an arrow that a longer way
round already implies is left out of the drawing), and checks the layering:

    os  <-  base  <-  primitives, dbf  <-  shop, installer, tools

Each layer may include only itself and the layers to its left; installer/ and
tools/ never include shop/; no two directories include each other, however
long the way round.

    scripts/dependency-graph.py            write docs/dependencies.dot and,
                                           when Graphviz is there, docs/dependencies.svg
    scripts/dependency-graph.py --check    exit 1 when the layering is broken or
                                           docs/dependencies.dot is out of date
"""
import pathlib
import re
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
PRODUCT = ("os", "base", "primitives", "dbf", "shop", "installer", "tools")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)

# What each top-level directory may include besides itself.
ALLOWED = {
    "os": set(),
    "base": {"os"},
    "primitives": {"base", "os"},
    "dbf": {"base", "os"},
    "shop": {"primitives", "dbf", "base", "os"},
    "installer": {"primitives", "dbf", "base", "os"},
    "tools": {"primitives", "dbf", "base", "os"},
}


def is_product_source(path):
    name = path.name
    if path.suffix not in (".h", ".cpp", ".c"):
        return False
    if name.endswith(("_test.cpp", "_fuzz.cpp", "_test.h")):
        return False
    return "test_doubles" not in path.parts


def directory_of(relative):
    return str(pathlib.PurePosixPath(relative).parent)


def collect_edges():
    edges = set()
    nodes = set()
    for top in PRODUCT:
        for path in sorted((ROOT / top).rglob("*")):
            if not path.is_file() or not is_product_source(path):
                continue
            relative = path.relative_to(ROOT).as_posix()
            source = directory_of(relative)
            nodes.add(source)
            for included in INCLUDE.findall(path.read_text(errors="replace")):
                if included.split("/")[0] not in PRODUCT:
                    continue
                target = directory_of(included)
                if target != source:
                    edges.add((source, target))
    return nodes, edges


def layering_faults(edges):
    faults = []
    for source, target in sorted(edges):
        top, target_top = source.split("/")[0], target.split("/")[0]
        if top != target_top and target_top not in ALLOWED[top]:
            faults.append(f"{source} includes {target}")
    return faults


def cycle_faults(nodes, edges):
    graph = {node: sorted(t for s, t in edges if s == node) for node in nodes}
    faults, state = [], {}

    def visit(node, way):
        state[node] = "open"
        for target in graph.get(node, []):
            if state.get(target) == "open":
                loop = way[way.index(target):] + [node, target] if target in way else [node, target]
                faults.append("include cycle: " + " -> ".join(loop))
            elif target not in state:
                visit(target, way + [node])
        state[node] = "done"

    for node in sorted(nodes):
        if node not in state:
            visit(node, [])
    return faults


def without_implied(edges):
    """The edges that no longer way through the graph implies."""
    targets = {}
    for source, target in edges:
        targets.setdefault(source, set()).add(target)

    def reachable(start):
        seen, todo = set(), list(targets.get(start, ()))
        while todo:
            node = todo.pop()
            if node not in seen:
                seen.add(node)
                todo.extend(targets.get(node, ()))
        return seen

    return {(s, t) for s, t in edges
            if not any(t in reachable(m) for m in targets[s] if m != t)}


def dot_text(nodes, edges):
    lines = [
        "// Made by scripts/dependency-graph.py: which directory includes which.",
        "digraph directories {",
        '  rankdir=BT; node [shape=box, fontname="Helvetica", fontsize=10];',
        '  edge [color="#555555", arrowsize=0.6];',
    ]
    for top in PRODUCT:
        members = sorted(n for n in nodes if n.split("/")[0] == top)
        if not members:
            continue
        if members == [top]:
            lines.append(f'  "{top}" [style=filled, fillcolor="#e8eef7"];')
            continue
        lines.append(f'  subgraph "cluster_{top}" {{')
        lines.append(f'    label="{top}/"; fontname="Helvetica"; color="#999999";')
        for member in members:
            lines.append(f'    "{member}" [label="{member}"];')
        lines.append("  }")
    for source, target in sorted(without_implied(edges)):
        lines.append(f'  "{source}" -> "{target}";')
    lines.append("}")
    return "\n".join(lines) + "\n"


def main(argv):
    check = argv[1:] == ["--check"]
    if argv[1:] and not check:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    nodes, edges = collect_edges()
    faults = layering_faults(edges) + cycle_faults(nodes, edges)
    for fault in faults:
        print(fault, file=sys.stderr)
    dot_file = ROOT / "docs" / "dependencies.dot"
    text = dot_text(nodes, edges)
    if check:
        if not dot_file.exists() or dot_file.read_text() != text:
            print("docs/dependencies.dot is out of date: run scripts/dependency-graph.py", file=sys.stderr)
            return 1
        return 1 if faults else 0
    dot_file.write_text(text)
    if shutil.which("dot"):
        subprocess.run(["dot", "-Tsvg", "-o", str(ROOT / "docs" / "dependencies.svg"), str(dot_file)], check=True)
    else:
        print("Graphviz is missing: docs/dependencies.svg not drawn", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
