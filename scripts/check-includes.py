#!/usr/bin/env python3
"""Compiles the C++ files the last changes touched each on its own, outside
its unity unit, and fails where one does not include what it uses or
includes a header inside a namespace.

In a unity build (pennon_unity in cmake/Pennon.cmake) a source is compiled
after its unit's earlier files, so a missing include goes unnoticed while a
neighbour includes it, and breaks the build without units (the sanitizer
presets) or once the groups change. The whole tree built without units is an
hour; this checks only the changed files, with their unit's compile command
(the build tree's compile_commands.json) aimed at the file alone and
-fsyntax-only, so it takes seconds.

The changed files: the commits since the merge base with origin/main (or
main), or the last commit when there are none (a fresh clone, CI), plus the
uncommitted changes; PENNON_INCLUDES_BASE=REV compares against REV instead.
A changed header is checked through the source of its name beside it, or
alone when it has none. At most PENNON_INCLUDES_MAX files (default 80), the
newest changes first.

Run it after a build (the units use the precompiled headers it makes).
Usage: scripts/check-includes.py BUILD_DIR [FILE...]   (FILEs: check these
instead of the changed ones)
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = ('.cpp', '.cc', '.cxx')
HEADERS = ('.hpp', '.h', '.hh')
EMPTY_TREE = '4b825dc642cb6eb9a060e54bf8d69288fbee4904'


def git(*args):
    r = subprocess.run(['git', *args], cwd=ROOT, capture_output=True, text=True)
    return r.stdout if r.returncode == 0 else None


def lines(out):
    return [l for l in (out or '').splitlines() if l]


def changed_files():
    """Repository paths, newest change first."""
    head = (git('rev-parse', 'HEAD') or '').strip()
    base = os.environ.get('PENNON_INCLUDES_BASE')
    if not base:
        for ref in ('origin/main', 'main'):
            mb = (git('merge-base', 'HEAD', ref) or '').strip()
            if mb and mb != head:
                base = mb
                break
    if not base:
        base = 'HEAD~1' if git('rev-parse', '--verify', '-q', 'HEAD~1') is not None else EMPTY_TREE
    order = []
    order += lines(git('diff', '--name-only', 'HEAD'))
    order += lines(git('ls-files', '--others', '--exclude-standard'))
    if base == EMPTY_TREE:
        order += lines(git('ls-files'))
    else:
        order += lines(git('log', '--name-only', '--format=', f'{base}..HEAD'))
    seen, out = set(), []
    for p in order:
        if p not in seen:
            seen.add(p)
            out.append(p)
    return out, base


def load_units(build):
    """Source path -> (compile entry, whether the build compiled it alone)."""
    with open(os.path.join(build, 'compile_commands.json')) as f:
        entries = json.load(f)
    units = {}
    include = re.compile(r'^#include "(.*)"\s*$', re.M)
    for e in entries:
        path = e['file']
        if '/Unity/unity_' in path:
            with open(path) as f:
                for src in include.findall(f.read()):
                    units.setdefault(os.path.realpath(src), (e, False))
        else:
            units[os.path.realpath(path)] = (e, True)
    return units


def command_for(entry, path, header):
    """The unit's command, aimed at PATH alone, with no output. A header goes
    without the unit's precompiled header: that may hold the header itself,
    which then compiles as a redefinition of everything in it."""
    args = entry['arguments'] if 'arguments' in entry else shlex.split(entry['command'])
    out, skip = [], False
    for i, a in enumerate(args):
        if skip:
            skip = False
            continue
        if a in ('-o', '-c'):
            skip = True
            continue
        if header and a == '-include' and i + 1 < len(args) and args[i + 1].endswith('cmake_pch.hxx'):
            skip = True
            continue
        if a == entry['file'] or (a.endswith(('.cxx', '.cpp', '.cc')) and '/Unity/unity_' in a):
            continue
        out.append(a)
    return out + ['-fsyntax-only'] + (['-x', 'c++'] if header else []) + [path]


def neighbour_entry(units, path):
    """A compile entry for a header of no source of its own: a source's
    beside it, or in the nearest folder above."""
    d = os.path.dirname(path)
    while d.startswith(ROOT) and d != ROOT:
        for src, (entry, _) in sorted(units.items()):
            if os.path.dirname(src) == d:
                return entry
        d = os.path.dirname(d)
    return None


NAMESPACE_OPEN = re.compile(r'^\s*(?:inline\s+)?namespace\b[^;=]*\{')
NAMESPACE_CLOSE = re.compile(r'^\s*\}\s*//\s*namespace')
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def includes_inside_namespace(path):
    """Headers included inside a namespace block (a table's .inc aside): the
    include guard hides it wherever an earlier file already included the
    header, and it breaks a build where none did."""
    found, depth = [], 0
    with open(path, errors='replace') as f:
        for n, line in enumerate(f, 1):
            if NAMESPACE_OPEN.match(line):
                depth += 1
            elif NAMESPACE_CLOSE.match(line):
                depth = max(0, depth - 1)
            m = INCLUDE.match(line)
            if depth and m and not m.group(1).endswith('.inc'):
                found.append(f'{os.path.relpath(path, ROOT)}:{n}: #include "{m.group(1)}" inside a namespace')
    return found


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    units = load_units(build)
    if sys.argv[2:]:
        paths = [os.path.relpath(os.path.abspath(p), ROOT) for p in sys.argv[2:]]
        what = 'the files asked for'
    else:
        paths, base = changed_files()
        what = f'the files changed since {base[:12]}'
    limit = int(os.environ.get('PENNON_INCLUDES_MAX', '80'))

    jobs, alone, seen, misplaced = [], 0, set(), []
    for rel in paths:
        full = os.path.realpath(os.path.join(ROOT, rel))
        if not os.path.isfile(full) or full.startswith(build + '/'):
            continue
        ext = os.path.splitext(full)[1]
        if ext in SOURCES + HEADERS:
            misplaced += includes_inside_namespace(full)
        if ext in HEADERS:
            stem = os.path.splitext(full)[0]
            own = next((stem + e for e in SOURCES if stem + e in units), None)
            if own:
                full, ext = own, os.path.splitext(own)[1]
        if full in seen:
            continue
        seen.add(full)
        if ext in SOURCES:
            if full not in units:
                continue  # not built in this tree
            entry, compiled_alone = units[full]
            if compiled_alone:
                alone += 1
                continue
            jobs.append((full, command_for(entry, full, False), entry['directory']))
        elif ext in HEADERS:
            entry = neighbour_entry(units, full)
            if entry:
                jobs.append((full, command_for(entry, full, True), entry['directory']))
    if misplaced:
        print('\n'.join(misplaced), file=sys.stderr)
        return 1
    skipped = max(0, len(jobs) - limit)
    jobs = jobs[:limit]
    if not jobs:
        print(f'includes: nothing to compile alone among {what}'
              + (f' ({alone} built alone already)' if alone else ''))
        return 0

    def run(job):
        path, cmd, cwd = job
        r = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True)
        return path, r.returncode, r.stdout + r.stderr

    failed = []
    workers = max(1, min(os.cpu_count() or 1, 8))
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        for path, rc, text in pool.map(run, jobs):
            if rc != 0:
                failed.append(os.path.relpath(path, ROOT))
                sys.stderr.write(text)
    note = f' ({skipped} more not checked: PENNON_INCLUDES_MAX)' if skipped else ''
    if failed:
        print(f'includes: {len(failed)} of {len(jobs)} files do not compile outside their unity unit '
              '(each must include what it uses):', file=sys.stderr)
        for p in failed:
            print(f'  {p}', file=sys.stderr)
        return 1
    print(f'includes: {len(jobs)} of {what} compile alone{note}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
