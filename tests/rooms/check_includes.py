#!/usr/bin/env python3
"""Fails when a file includes a header of a room its target does not link.

A room is one of the program's folders: bar/, search/, about/, app/, or a
folder of platform/ (platform/user/, platform/x11/, ...). A header there
belongs to the targets that list it among their sources. A source file may
include it when its own target is one of those, or links one of them, or
links a target that passes one of them on (a PUBLIC or INTERFACE link); a
PRIVATE link of a library gives its users nothing.

Usage: check_includes.py <source root> <target manifest>
The manifest is written at configure time by cmake/TargetManifest.cmake.
"""

import re
import sys
from dataclasses import dataclass, field
from pathlib import Path

TOP_ROOMS = ("bar", "search", "about", "app")
CODE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
LINK_ONLY = re.compile(r"^\$<LINK_ONLY:(.+)>$")


@dataclass
class Target:
    sources: list = field(default_factory=list)
    links: list = field(default_factory=list)   # what its own files may use
    passes: list = field(default_factory=list)  # what it hands on to its users


def read_manifest(path):
    targets = {}
    current = None
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        kind, _, value = line.partition("\t")
        if kind == "target":
            current = targets.setdefault(value, Target())
        elif kind == "source" and current is not None:
            current.sources.append(value)
        elif kind in ("links", "passes") and current is not None:
            getattr(current, kind).append(value)
        else:
            raise ValueError(f"{path}:{number}: cannot read {line!r}")
    return targets


def usable_names(items, targets):
    """The targets among link items whose headers come with the link."""
    names = []
    for item in items:
        if LINK_ONLY.match(item) or item not in targets:
            continue  # linked for its code only, or not one of ours
        names.append(item)
    return names


def reachable(name, targets):
    """The targets whose headers the files of `name` may include."""
    target = targets[name]
    seen = {name}
    pending = usable_names(target.links, targets) + usable_names(target.passes, targets)
    while pending:
        other = pending.pop()
        if other not in seen:
            seen.add(other)
            pending += usable_names(targets[other].passes, targets)
    return seen


def room_of(relative):
    parts = relative.parts
    if len(parts) >= 2 and parts[0] in TOP_ROOMS:
        return parts[0]
    if len(parts) >= 3 and parts[0] == "platform":
        return "/".join(parts[:2])
    return None


def resolve(include, including_file, root):
    """The included file, if it is in the source tree."""
    for base in (root, including_file.parent):
        candidate = (base / include).resolve()
        if candidate.is_file():
            return candidate
    return None


def violations(root, targets):
    root = root.resolve()
    owners = {}
    for name, target in targets.items():
        for source in target.sources:
            owners.setdefault(Path(source).resolve(), set()).add(name)

    found = []
    for name, target in sorted(targets.items()):
        usable = reachable(name, targets)
        for source in sorted(set(target.sources)):
            path = Path(source)
            if path.suffix not in CODE_SUFFIXES or not path.is_file():
                continue
            shown = path.relative_to(root) if path.is_relative_to(root) else path
            text = path.read_text(encoding="utf-8", errors="replace")
            for include in INCLUDE.findall(text):
                header = resolve(include, path, root)
                if header is None or not header.is_relative_to(root):
                    continue  # generated (ui_*.h, *.moc) or not ours
                room = room_of(header.relative_to(root))
                if room is None:
                    continue
                holders = owners.get(header, set())
                if not holders:
                    found.append(f"{shown} ({name}) includes {include}, which no target of "
                                 f"{room}/ lists among its sources")
                elif not holders & usable:
                    found.append(f"{shown} ({name}) includes {include} of "
                                 f"{' / '.join(sorted(holders))} ({room}/), "
                                 f"which {name} does not link")
    return found


def main(argv):
    if len(argv) != 3:
        print("usage: check_includes.py <source root> <target manifest>", file=sys.stderr)
        return 2
    root, manifest = Path(argv[1]), Path(argv[2])
    targets = read_manifest(manifest)
    found = violations(root, targets)
    for line in found:
        print(line)
    if found:
        print(f"check_includes: {len(found)} include(s) cross into a room the target does not "
              "link; link the target that holds the header, or move the header to a room "
              "both may use", file=sys.stderr)
        return 1
    print(f"check_includes: every room include of the {len(targets)} targets is linked")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
