#!/usr/bin/env python3
"""Reports include circles among the project's own files.

Every header and source file is a node of the include graph, except that a
class's own files count as one node: a header, the .cpp of the same name and
the .cpp files named after it with a suffix (ui/visform.h, ui/visform.cpp,
ui/visform_drawing.cpp, ...). A strongly connected component of more than one
node is an include circle; each is printed with the includes that close it.

Usage: tools/include_cycles.py [ROOT]   (ROOT defaults to the working folder)
Exits with 1 when a circle is found.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp")
SKIPPED_FOLDERS = {"build", ".git"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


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


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    edges = include_graph(root)
    circles = strongly_connected(edges)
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
    return 1 if circles else 0


if __name__ == "__main__":
    sys.exit(main())
