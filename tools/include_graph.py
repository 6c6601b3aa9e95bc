#!/usr/bin/env python3
"""Checks the include graph of the project's own files.

Every header and source file is a node of the include graph, except that a
class's own files count as one node: a header, the .cpp of the same name and
the .cpp files named after it with a suffix (ui/visform.h, ui/visform.cpp,
ui/visform_drawing.cpp, ...). A strongly connected component of more than one
node is an include circle; each is printed with the includes that close it.

The layers include downwards only: geometry/, dataset/, streamlines/ and
view/ are plain C++ (no Qt header), render/ adds QtGui, and only ui/ (with
the tests, benchmarks and tools) may include everything. Every include that
reaches up a layer, or a Qt header into the plain ones, is printed.

Usage: tools/include_graph.py [ROOT] [--circles] [--layers] [--only FOLDER...]
ROOT defaults to the working folder; without --circles or --layers both are
checked; --only reports just the circles with a member in one of the folders.
Exits with 1 when something is found.
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp")
SKIPPED_FOLDERS = {"build", ".git"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.MULTILINE)
# The folders each layer may include from.
LAYERS = {
    "geometry": {"geometry"},
    "dataset": {"geometry", "dataset"},
    "streamlines": {"geometry", "dataset", "streamlines"},
    "view": {"geometry", "dataset", "streamlines", "view"},
    "render": {"geometry", "dataset", "streamlines", "view", "render"},
}
PLAIN_LAYERS = {"geometry", "dataset", "streamlines", "view"}
QT_HEADER = re.compile(r"^Qt|^Q[A-Z]")


def project_files(root):
    for folder, subfolders, names in os.walk(root):
        subfolders[:] = sorted(s for s in subfolders if s not in SKIPPED_FOLDERS)
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root)


def owner(path, files):
    """The node a file belongs to: its class's header name without suffix."""
    stem = os.path.splitext(path)[0]
    folder, base = os.path.split(stem)
    parts = base.split("_")
    # The longest prefix that names a header of the same folder.
    for count in range(len(parts), 0, -1):
        candidate = os.path.join(folder, "_".join(parts[:count]))
        if candidate + ".h" in files:
            return candidate
    return stem


def resolve(include, path, files):
    beside = os.path.normpath(os.path.join(os.path.dirname(path), include))
    if beside in files:
        return beside
    if include in files:
        return include
    return None  # a system or third-party header


def include_graph(root):
    files = set(project_files(root))
    edges = {}  # node -> {node: [(file, included file)]}
    for path in sorted(files):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            text = source.read()
        node = owner(path, files)
        edges.setdefault(node, {})
        for include in INCLUDE.findall(text):
            target = resolve(include, path, files)
            if target is None:
                continue
            other = owner(target, files)
            if other != node:
                edges[node].setdefault(other, []).append((path, target))
    return edges


def strongly_connected(edges):
    """Tarjan's algorithm, iterative so that deep graphs do not recurse."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(edges.get(successor, {})))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def layer_breaches(root):
    """Includes that reach up a layer, or Qt headers in a plain layer."""
    files = set(project_files(root))
    breaches = []
    for path in sorted(files):
        layer = path.split(os.sep)[0]
        if layer not in LAYERS:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for include in INCLUDE.findall(text):
            target = resolve(include, path, files)
            if target is not None and target.split(os.sep)[0] not in LAYERS[layer]:
                breaches.append(f"{path} includes {target}")
        if layer in PLAIN_LAYERS:
            for include in SYSTEM_INCLUDE.findall(text):
                if QT_HEADER.match(include):
                    breaches.append(f"{path} includes the Qt header <{include}>")
    return breaches


def report_circles(root, only):
    edges = include_graph(root)
    circles = strongly_connected(edges)
    if only:
        circles = [c for c in circles if any(node.split(os.sep)[0] in only for node in c)]
    for component in circles:
        print("Include circle: " + ", ".join(component))
        members = set(component)
        for node in component:
            for other, via in sorted(edges[node].items()):
                if other in members:
                    for path, target in via:
                        print(f"  {path} includes {target}")
    if not circles:
        print("No include circle")
    return bool(circles)


def report_layers(root):
    breaches = layer_breaches(root)
    for breach in breaches:
        print("Layer breach: " + breach)
    if not breaches:
        print("Every layer includes downwards only")
    return bool(breaches)


def main():
    parser = argparse.ArgumentParser(description="Checks the include graph of the project's own files.")
    parser.add_argument("root", nargs="?", default=".")
    parser.add_argument("--circles", action="store_true", help="report include circles")
    parser.add_argument("--layers", action="store_true", help="report includes that reach up a layer")
    parser.add_argument("--only", nargs="+", default=[], metavar="FOLDER",
                        help="report only the circles with a member in these folders")
    arguments = parser.parse_args()
    both = not arguments.circles and not arguments.layers
    found = False
    if arguments.circles or both:
        found |= report_circles(arguments.root, set(arguments.only))
    if arguments.layers or both:
        found |= report_layers(arguments.root)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
