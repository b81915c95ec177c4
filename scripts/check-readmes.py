#!/usr/bin/env python3
"""Every file a README names in backticks still exists.

A name such as `decoder.cpp`, `run/harness.hpp` or `binding.hpp/.cpp` must be
a file at that path from the README's folder or from the top of the tree, or,
for a bare or partial path, a file that ends so anywhere in the tree (a README
may name a neighbour's file by its own name). A file made at configure time
counts when its `.in` template exists. Names under build/ are left alone.

Usage: check-readmes.py [SOURCE_ROOT]; exits 1 and lists each stale name.
"""
import os
import re
import sys

EXTENSIONS = 'cpp|hpp|h|inc|py|sh|js|hx|as|txt|toml|json|cmake|in'
NAME = re.compile(r'`([\w./+-]+\.(?:' + EXTENSIONS + r'))`')


def tree(root):
    """The tree's files (relative paths) and the folders holding a README."""
    files, readmes = [], []
    for folder, dirs, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = [d for d in dirs if not d.startswith('.') and not (rel == '.' and d == 'build')
                   and d != 'node_modules']
        files += [os.path.normpath(os.path.join(rel, n)) for n in names]
        if 'README.md' in names:
            readmes.append(rel)
    return files, sorted(readmes)


def written_names(written):
    """`a.hpp/.cpp` names a.hpp and a.cpp; anything else names itself."""
    first, *more = written.split('/.')
    stem = first.rsplit('.', 1)[0]
    return [first] + [stem + '.' + ext for ext in more]


def main(root):
    files, readmes = tree(root)
    endings = {'/'.join(f.split(os.sep)[i:]) for f in files for i in range(len(f.split(os.sep)))}

    def exists(folder, name):
        for candidate in (name, name + '.in'):
            if (os.path.exists(os.path.join(root, folder, candidate))
                    or os.path.exists(os.path.join(root, candidate))
                    or candidate.lstrip('./') in endings):
                return True
        return False

    stale = []
    for folder in readmes:
        readme = os.path.join(folder, 'README.md')
        with open(os.path.join(root, readme), encoding='utf-8') as f:
            text = f.read()
        for written in NAME.findall(text):
            if written.startswith(('build/', '/')):
                continue
            for name in written_names(written):
                if not exists(folder, name):
                    stale.append(f'{os.path.normpath(readme)}: names {name}, which is no file')
    for line in stale:
        print(line)
    print(f'{len(readmes)} READMEs checked, {len(stale)} stale names')
    return 1 if stale else 0


if __name__ == '__main__':
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else here))
