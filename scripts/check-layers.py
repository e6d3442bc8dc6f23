#!/usr/bin/env python3
"""Checks that every include in src/ points down the layers.

    scripts/check-layers.py [source root, default: the repository's src/]

Fails, naming each offending line, when a file includes a project header from
a folder its layer may not use, or when a file of a Qt-Core-only layer includes
a Qt Gui or Widgets header. The layers and what each may use are written once,
in LAYERS below.
"""

import os
import re
import sys

# Each layer folder, the folders it may include from (its own always), and
# whether it is Qt Core only. A folder not listed here is an error, so a new
# folder has to take its place in the order first.
LAYERS = {
    "common": ([], True),
    "settings": (["common"], True),
    "widgets": (["common"], False),
    "search": (["common", "settings"], True),
    "search/ui": (["common", "settings", "widgets", "search"], False),
    "saved": (["common", "settings"], True),
    "saved/ui": (["common", "settings", "widgets", "saved"], False),
    "shell": (["common", "settings"], True),
    "shell/ui": (["common", "settings", "widgets", "shell"], False),
    "app": (["common", "settings", "widgets", "search", "search/ui", "saved",
             "saved/ui", "shell", "shell/ui"], False),
}

# The version request's network side is a module of its own, linked with Qt
# Network and loaded at run time; it is no part of the Core-only library.
OWN_LIBRARY = {"shell/versionfetch.cpp"}

# Qt's modules whose headers a Qt-Core-only file must not include.
NOT_CORE = ("QtGui", "QtWidgets", "QtOpenGL", "QtOpenGLWidgets", "QtPrintSupport")

PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>")


def qt_header_dir():
    """The folder holding Qt 6's module folders (QtCore, QtWidgets, ...)."""
    for candidate in ("/usr/include/x86_64-linux-gnu/qt6", "/usr/include/aarch64-linux-gnu/qt6",
                      "/usr/include/qt6"):
        if os.path.isdir(os.path.join(candidate, "QtCore")):
            return candidate
    return None


def qt_module_of(header, qt_dir):
    """The Qt module a <...> include comes from, or None when it is not Qt's."""
    first = header.split("/")[0]
    if first.startswith("Qt") and "/" in header:
        return first
    if qt_dir and header.startswith("Q"):
        for module in os.listdir(qt_dir):
            if os.path.isfile(os.path.join(qt_dir, module, header)):
                return module
    return None


def layer_of(path):
    """The layer a file or header path (relative to src/) belongs to."""
    parts = path.split("/")
    if len(parts) >= 3 and parts[1] == "ui":
        return parts[0] + "/ui"
    return parts[0]


def check(src):
    qt_dir = qt_header_dir()
    if qt_dir is None:
        print("check-layers: Qt 6 headers not found; cannot tell Core from Gui headers")
        return 1
    faults = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            layer = layer_of(rel)
            if layer not in LAYERS:
                faults.append(f"src/{rel}: folder '{layer}' is not a layer of check-layers.py")
                continue
            allowed, core_only = LAYERS[layer]
            core_only = core_only and rel not in OWN_LIBRARY
            with open(full, encoding="utf-8") as text:
                for number, line in enumerate(text, 1):
                    where = f"src/{rel}:{number}"
                    project = PROJECT_INCLUDE.match(line)
                    if project:
                        target = project.group(1)
                        if "/" not in target:
                            continue  # a header beside the file (moc output and the like)
                        used = layer_of(target)
                        if used != layer and used not in allowed:
                            faults.append(f"{where}: {layer} may not include {target} ({used})")
                        continue
                    system = SYSTEM_INCLUDE.match(line)
                    if system and core_only:
                        module = qt_module_of(system.group(1), qt_dir)
                        if module in NOT_CORE:
                            faults.append(f"{where}: {layer} is Qt Core only, but includes "
                                          f"<{system.group(1)}> from {module}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} include(s) against the layers")
        return 1
    print("check-layers: every include points down the layers")
    return 0


if __name__ == "__main__":
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src")
    sys.exit(check(os.path.normpath(root)))
