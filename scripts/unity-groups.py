#!/usr/bin/env python3
"""Makes cmake/unity_groups.txt: which sources of each target share a unity
unit (see pennon_unity in cmake/Pennon.cmake).

Files of one unit are one translation unit, so two of them must not give the
same name internal linkage (an alias of one type may come twice), nor may one
call unqualified a name another gives internal linkage (it could silently get
the other file's helper), nor use a macro another leaves defined. A
using-directive at namespace scope reaches the later files of a unit too, where
it can make a name ambiguous or win an overload. A unit holds its files in
order of how many directives they have (the groups file lists them so, and
CMake includes them in that order), and a file may follow only files whose
directives it has too. A file written whole in a namespace of its own
(`namespace hybrid_cache_test { ... }`, or one nested in the code's namespace)
keeps all of that to itself but its macros. Those pairs are kept in different
groups; the rest are packed in source order, at most thirty-two to a group. It
uses the rules of scripts/check-unity.py, which checks the result after each
build.

Run it after configuring (it reads the targets' groupable sources from the
build tree) and after a build when the targets have generated sources, then
configure again:
  scripts/unity-groups.py build/default [--keep|--merge] && cmake --preset default
With --keep, the groups the file holds stay as they are (units that build stay
the same) and only the sources it does not list yet are packed, into groups of
their own. With --merge, those groups and the new ones are then joined whole
where no file of one clashes with a file of the other, up to thirty-two files.
"""
import importlib.util
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GROUP_SIZE = 32
# Targets whose groups stay smaller. The GPU renderer's files name the GPU
# layer's types (Texture, Queue, BlendMode) through aliases and declarations of
# their own beside its own types of those names, in ways the rules do not
# follow: its groups of 32 did not compile, its groups of 16 do.
GROUP_SIZE_OF = {'pennon_render_gpu': 16}
# Directives that only bring literal suffixes: they cannot capture a name.
LITERALS = {'std::literals', 'std::chrono_literals', 'std::string_literals', 'std::string_view_literals',
            'std::literals::chrono_literals', 'std::literals::string_literals'}

_spec = importlib.util.spec_from_file_location('check_unity', os.path.join(ROOT, 'scripts', 'check-unity.py'))
check = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check)


# Lower-case names of the standard library's types: brought in where another
# file meant a value, they fail to compile as a capital type name would.
STD_TYPES = {'seconds', 'milliseconds', 'microseconds', 'nanoseconds', 'minutes', 'hours', 'steady_clock',
             'system_clock', 'duration', 'time_point', 'string', 'string_view', 'u16string', 'u16string_view',
             'vector', 'optional', 'nullopt', 'span', 'array', 'map', 'unordered_map', 'set', 'pair'}


class Source:
    def __init__(self, path):
        with open(path, errors='replace') as f:
            raw = f.read()
        text = check.strip(raw)
        self.functions = check.internal_names(text)
        self.internal = check.internal_names(text, every_kind=True) | self.functions
        # A using-declaration at namespace scope reaches the later files too:
        # two of one name that bring different things clash.
        declared = dict((m.group(2), m.group(1)) for m in re.finditer(
            r'^\s*using\s+(?!namespace\b)((?:::)?[\w:]*::(\w+))\s*;', text, re.M))
        self.brought = dict(declared)
        # So does a namespace alias.
        self.brought.update((m.group(1), m.group(2)) for m in re.finditer(
            r'^\s*namespace\s+(\w+)\s*=\s*((?:::)?[\w:]+)\s*;', text, re.M))
        # A type brought into a later file's namespace that meant another
        # type of that name fails to compile, and so does a namespace alias
        # where another file meant something else; a function or value can be
        # taken silently.
        self.brought_values = set(n for n, full in declared.items()
                                  if not n[0].isupper() and not (full.lstrip(':').startswith('std::') and n in STD_TYPES))
        self.directives = set(re.findall(r'^using\s+namespace\s+([\w:]+)\s*;', text, re.M)) - LITERALS
        # Type aliases by what they name: one scope may declare an alias twice
        # for the same type, and for another type it is a compile error.
        self.aliases = dict((m.group(1), ' '.join(m.group(2).split())) for m in re.finditer(
            r'^using\s+(\w+)\s*=\s*([^;]+);', text, re.M))
        self.calls = check.unqualified_uses(text)
        self.macros = check.defined_macros(raw)
        self.words = set(check.TOKEN.findall(text))
        self.sealed_name = check.sealed_namespace(text)
        self.exported = self

    def seal(self):
        """The whole file is in a namespace of its own (check.sealed_namespace):
        of what it declares, only its macros reach the later files."""
        self.exported = Exported()

    def clashes(self, other):
        mine, theirs = self.exported, other.exported
        if any(theirs.brought.get(name, full) != full for name, full in mine.brought.items()):
            return True
        same_aliases = set(n for n, to in mine.aliases.items() if theirs.aliases.get(n) == to)
        return bool(mine.internal & theirs.internal - same_aliases or mine.functions & other.calls
                    or theirs.functions & self.calls
                    or self.macros & other.words or other.macros & self.words
                    or mine.brought.keys() & theirs.internal or theirs.brought.keys() & mine.internal
                    or (mine.brought_values - other.brought.keys()) & other.words
                    or (theirs.brought_values - self.brought.keys()) & self.words)


class Exported:
    """What a sealed file declares for the other files of its unit: nothing."""
    functions = internal = brought_values = directives = frozenset()
    brought = aliases = {}


def can_share(a, b, a_first):
    """Whether sources A and B may share a unit, A before B if A_FIRST. A
    directive only reaches the files after it."""
    before, after = (a, b) if a_first else (b, a)
    return before.exported.directives <= after.directives and not a.clashes(b)


def unit_key(source, index):
    """Where a file comes in its unit: those with fewer using-directives first
    (a directive only reaches the files after it), then in source order."""
    return (len(source.directives) if source else 0, index)


def groups_of(paths, info, size=GROUP_SIZE):
    """Packs PATHS (in source order) first fit, then tries each file left alone
    in the other groups. Each group is in unit order (unit_key)."""
    order = dict((p, i) for i, p in enumerate(paths))

    def key(p):
        return unit_key(info[p], order[p])

    def fits(group, path):
        mine = info[path]
        if len(group) >= size:
            return False
        return all(can_share(info[p], mine, key(p) < key(path)) for p in group)

    groups = []  # lists of paths, each in unit order
    for path in paths:
        for group in groups:
            if fits(group, path):
                group.append(path)
                break
        else:
            groups.append([path])
    for alone in [g for g in groups if len(g) == 1]:
        path = alone[0]
        for group in groups:
            if group is not alone and len(group) > 0 and fits(group, path):
                group.append(path)
                group.sort(key=key)
                alone.clear()
                break
    return [g for g in groups if g]


def merged_groups(parts, order, info_of, size=GROUP_SIZE):
    """Joins whole groups (lists of sources that build together) into groups
    of at most SIZE where no file of one clashes with a file of the
    other. A group with a source not made yet stays as it is. Each group is
    in unit order (unit_key)."""
    def key(rel):
        return unit_key(info_of(rel), order[rel])

    def compatible(a, b):
        ia, ib = info_of(a), info_of(b)
        return ia is not None and ib is not None and can_share(ia, ib, key(a) < key(b))

    bins = []
    for part in sorted(parts, key=lambda g: min(order[r] for r in g)):
        for joined in bins:
            if len(joined) + len(part) <= size and all(compatible(a, b) for a in joined for b in part):
                joined.extend(part)
                break
        else:
            bins.append(list(part))
    # Kept groups too: a directive that reaches fewer files is closer to how
    # each file compiles alone.
    return [sorted(b, key=key) for b in bins]


def kept_groups(path):
    """target -> {source: group} of the groups file as it stands."""
    kept = {}
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                if line.strip() and not line.startswith('#'):
                    target, rel, group = line.split()
                    kept.setdefault(target, {})[rel] = int(group)
    return kept


def main():
    args = [a for a in sys.argv[1:] if a not in ('--keep', '--merge')]
    merge = '--merge' in sys.argv
    if len(args) != 1:
        print(__doc__)
        return 2
    groups_file = os.path.join(ROOT, 'cmake', 'unity_groups.txt')
    kept = kept_groups(groups_file) if '--keep' in sys.argv or merge else {}
    lists = os.path.join(args[0], 'unity_sources')
    if not os.path.isdir(lists):
        print(f"{lists} is missing: configure with PENNON_UNITY on first", file=sys.stderr)
        return 1
    info = {}
    lines = []
    missing = 0
    # A source's group is a property of the directory its target is made in:
    # one compiled by two targets of one directory is left alone.
    def read_list(name):
        directory, entries = None, []
        with open(os.path.join(lists, name)) as f:
            for line in f:
                if line.strip():
                    rel, full = line.split(' ', 1)
                    if rel == 'directory':
                        directory = full.strip()
                    else:
                        entries.append((rel, full.strip()))
        return directory, entries
    seen = {}
    for name in os.listdir(lists):
        directory, entries = read_list(name)
        for _, full in entries:
            seen[directory, full] = seen.get((directory, full), 0) + 1
    for name in sorted(os.listdir(lists)):
        target = name[:-len('.txt')]
        directory, entries = read_list(name)
        present = []
        for rel, full in entries:
            if not os.path.exists(full):
                missing += 1
                continue
            if seen[directory, full] > 1:
                continue
            if full not in info:
                info[full] = Source(full)
            present.append((rel, full))
        for _, full in present:
            src = info[full]
            if src.sealed_name and check.sealed_from(
                    src.sealed_name, [info[other].words for _, other in present if other != full]):
                src.seal()
        rel_of = dict((full, rel) for rel, full in present)
        mine = kept.get(target, {})
        size = GROUP_SIZE_OF.get(target, GROUP_SIZE)
        # Kept groups keep their generated sources too, made yet or not.
        held = [(mine[rel], rel) for rel, _ in entries if rel in mine]
        loose = [full for rel, full in present if rel not in mine]
        full_of = dict(entries)
        order = dict((rel, i) for i, (rel, _) in enumerate(entries))
        if merge:
            kept_lists = {}
            for group, rel in held:
                kept_lists.setdefault(group, []).append(rel)
            parts = list(kept_lists.values()) + [[rel_of[p] for p in g] for g in groups_of(loose, info, size)]
            number = 0
            for group in merged_groups(parts, order, lambda rel: info.get(full_of[rel]), size):
                if len(group) > 1:
                    lines.extend(f"{target} {rel} {number}" for rel in group)
                    number += 1
            continue
        lines.extend(f"{target} {rel} {group}" for group, rel in
                     sorted(held, key=lambda h: (h[0], unit_key(info.get(full_of[h[1]]), order[h[1]]))))
        first = max((g for g, _ in held), default=-1) + 1
        for number, group in enumerate(groups_of(loose, info, size), start=first):
            if len(group) > 1:
                lines.extend(f"{target} {rel_of[p]} {number}" for p in group)
    with open(groups_file, 'w') as f:
        f.write("# Made by scripts/unity-groups.py: target, source, unity group. Sources not\n"
                "# listed are compiled alone.\n")
        f.write('\n'.join(lines) + '\n')
    if missing:
        print(f"{missing} generated source(s) not made yet are compiled alone: build, then run this again",
              file=sys.stderr)
    return 0


if __name__ == '__main__':
    sys.exit(main())
