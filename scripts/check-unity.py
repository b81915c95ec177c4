#!/usr/bin/env python3
"""Finds sources that must not share a unity batch (see pennon_unity in
cmake/Pennon.cmake).

In a batch, the files are one translation unit: a name a file gives internal
linkage (anonymous namespace, `static`, a namespace-scope const) is visible to
every later file of the batch. Two such names clash as a compile error, but a
later file that calls a function of that name meant for another one (a helper
of its own namespace, or one brought in by `using namespace`) can silently get
the earlier file's instead. This check reads the batches CMake generated in a
build tree and fails where an earlier file's internal function is called
unqualified (or defined again) by a later file of the same batch. It errs on
the safe side: a call that reaches a member or a nearer namespace is reported
too. Fix by renaming, or by running
scripts/unity-groups.py, which keeps such files in different groups.

Run it after a build (some batches hold generated sources).
Usage: scripts/check-unity.py BUILD_DIR [--list]   (--list prints the later
files only, one a line)
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

TOKEN = re.compile(r'[A-Za-z_][A-Za-z0-9_]*')
KEYWORDS = set('''alignas alignof auto bool break case catch char char16_t char32_t char8_t class concept const
consteval constexpr constinit const_cast continue co_await co_return co_yield decltype default delete do double
dynamic_cast else enum explicit export extern false float for friend goto if inline int long mutable namespace new
noexcept nullptr operator private protected public register reinterpret_cast requires return short signed sizeof
static static_assert static_cast struct switch template this thread_local throw true try typedef typeid typename
union unsigned using virtual void volatile wchar_t while final override int8_t int16_t int32_t int64_t uint8_t
uint16_t uint32_t uint64_t size_t'''.split())


# What ends a run of ordinary text: a directive's '#' (at a line's start), a
# comment's '/', a quote, a line's end, or the R of a raw string.
_NEXT = re.compile(r'[#/"\'\nR]')
_RAW = re.compile(r'(?:u8|u|U|L)?R"([^(\s]*)\(')


def strip(text):
    """Comments, strings, character literals and preprocessor lines removed.
    Ordinary text is taken a run at a time (a character at a time took most
    of the check's minute)."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        m = _NEXT.search(text, i)
        j = m.start() if m else n
        if j > i:
            run = text[i:j]
            out.append(run)
            if run.strip(' \t'):
                line_start = False
        if j >= n:
            break
        run_start = i
        i = j
        c = text[i]
        if c == '#':
            if line_start:
                while True:
                    k = text.find('\n', i)
                    if k < 0:
                        i = n
                        break
                    if text[k - 1] == '\\' and k - 1 > j:
                        i = k + 1
                        continue
                    i = k
                    break
                continue
            out.append(c)
            line_start = False
            i += 1
            continue
        if c == '\n':
            out.append(c)
            line_start = True
            i += 1
            continue
        line_start = False
        if c == '/':
            if text.startswith('//', i):
                k = text.find('\n', i)
                i = n if k < 0 else k
                continue
            if text.startswith('/*', i):
                k = text.find('*/', i + 2)
                i = n if k < 0 else k + 2
                out.append(' ')
                continue
            out.append(c)
            i += 1
            continue
        if c == 'R':
            # A raw string may begin at a prefix of the run before the R.
            found = None
            for p in (i - 2, i - 1, i):
                if p < run_start:
                    continue
                rm = _RAW.match(text[p:p + 40])
                if rm:
                    found = (p, rm)
                    break
            if found:
                p, rm = found
                if p < i:
                    # The prefix letters were taken as ordinary text: give them back.
                    last = out[-1]
                    out[-1] = last[:len(last) - (i - p)]
                end = ')' + rm.group(1) + '"'
                k = text.find(end, p + rm.end())
                i = n if k < 0 else k + len(end)
                out.append('""')
                continue
            out.append(c)
            i += 1
            continue
        # A quote.
        if c == '"' or not (i > 0 and text[i - 1].isalnum()):
            q = c
            i += 1
            while i < n and text[i] != q:
                if text[i] == '\\':
                    i += 1
                i += 1
            i += 1
            out.append('""')
            continue
        out.append(c)
        i += 1
    return ''.join(out)

def declared_name(head, every_kind=False):
    """The name a namespace-scope declaration's head declares, if any (with
    every_kind, names in capitals too)."""
    head = re.sub(r'\[\[[^\]]*\]\]', ' ', head).strip()
    while head.startswith('template'):
        depth, k = 0, len('template')
        while k < len(head):
            if head[k] == '<':
                depth += 1
            elif head[k] == '>':
                depth -= 1
                if depth == 0:
                    k += 1
                    break
            k += 1
        head = head[k:].strip()
    m = re.match(r'(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+([A-Za-z_]\w*)', head)
    if m:
        return m.group(1)
    m = re.match(r'using\s+([A-Za-z_]\w*)\s*=', head)
    if m:
        return m.group(1)
    if head.startswith(('using', 'namespace', 'extern', 'friend', 'static_assert', 'typedef')):
        return None
    p = head.find('(')
    cut = head if p < 0 else head[:p]
    cut = re.split(r'[={\[]', cut)[0]
    names = TOKEN.findall(cut)
    if not names or 'operator' in names:
        return None
    name = names[-1]
    # Capitals opening a head with a parenthesis are a macro's call (TEST(...) and the like).
    if name in KEYWORDS or (name.isupper() and (not every_kind or (p >= 0 and len(names) == 1))):
        return None
    return name


_BRACES = re.compile(r'[{};]')


def internal_names(text, every_kind=False):
    """Functions the file gives internal linkage at namespace scope; with
    every_kind, its internal types, aliases and constants too."""
    names = set()
    stack = []  # per open brace: 'anon', 'ns' or 'other'
    others = 0  # how many of them are 'other'
    last = 0
    for m in _BRACES.finditer(text):
        c = m.group()
        # The text since the last brace or semicolon, at namespace scope only.
        head = text[last:m.start()] if others == 0 else ''
        last = m.end()
        if c == '{':
            h = head.strip()
            if re.search(r'(?:^|\s)namespace\s*$', h) or h == 'namespace':
                stack.append('anon')
            elif re.search(r'(?:^|\s)(?:inline\s+)?namespace\s+[\w:]+\s*$', h):
                stack.append('ns')
            elif re.search(r'extern\s*""\s*$', h):
                stack.append('ns')
            else:
                if others == 0 and h:
                    note(names, h, stack, every_kind)
                stack.append('other')
                others += 1
        elif c == '}':
            if stack and stack.pop() == 'other':
                others -= 1
        elif others == 0:
            note(names, head.strip(), stack, every_kind)
    return names


def note(names, head, stack, every_kind=False):
    if not head:
        return
    anon = 'anon' in stack
    words = TOKEN.findall(head.split('(')[0].split('=')[0])
    internal = anon or 'static' in words or (
        ('const' in words or 'constexpr' in words) and 'inline' not in words and 'extern' not in words
        and '(' not in head.split('=')[0])
    if not internal:
        return
    name = declared_name(head, every_kind)
    if name and (every_kind or '(' in head.split('=')[0] and not re.match(r'(?:struct|class|union|enum|using)\b', head)):
        names.add(name)
    if name and every_kind and '(' not in head.split('=')[0]:
        # The later declarators of `constexpr int W = 1, H = 2`.
        names.update(re.findall(r',\s*([A-Za-z_]\w*)\s*(?==|$)', head))


def unqualified_uses(text):
    """Names the file calls unqualified, less those it binds to a lambda."""
    uses = set()
    for m in re.finditer(r'([A-Za-z_]\w*)\s*\(', text):
        before = text[max(0, m.start() - 2):m.start()]
        if before.endswith('.') or before.endswith('->') or before.endswith('::'):
            continue
        uses.add(m.group(1))
    lambdas = set(re.findall(r'([A-Za-z_]\w*)\s*=\s*\[', text))
    return uses - lambdas - KEYWORDS


_CURLY = re.compile(r'[{}]')


def sealed_namespace(text):
    """The namespace that holds the whole of a stripped file, if any: a file
    written as `namespace N { ... }` alone. Where no other file of its unit
    names N's last part, nothing it declares there, nor its using-directives
    and using-declarations, reaches the other files; its own unqualified calls
    still see what the files before it give the enclosing namespaces."""
    m = re.match(r'\s*namespace\s+((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)\s*\{', text)
    if not m:
        return None
    depth = 0
    for b in _CURLY.finditer(text, m.end() - 1):
        if b.group() == '{':
            depth += 1
        else:
            depth -= 1
            if depth == 0:
                return m.group(1) if not text[b.end():].strip() else None
    return None


def sealed_from(name, others):
    """Whether a file sealed in namespace NAME is sealed from files whose words
    are OTHERS (a list of sets): none of them names NAME's last part."""
    last = name.rsplit('::', 1)[-1]
    return all(last not in words for words in others)


def defined_macros(raw):
    """Macros a file defines and does not undefine again (they reach the later
    files of its unit)."""
    defined = set(re.findall(r'^\s*#\s*define\s+([A-Za-z_]\w*)', raw, re.M))
    return defined - set(re.findall(r'^\s*#\s*undef\s+([A-Za-z_]\w*)', raw, re.M))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    listing = '--list' in sys.argv
    cache = {}

    def info(path):
        if path not in cache:
            with open(path, errors='replace') as f:
                text = strip(f.read())
            cache[path] = (internal_names(text), unqualified_uses(text), sealed_namespace(text),
                           set(TOKEN.findall(text)))
        return cache[path]

    # The batches the build uses now (a folder can keep those of an older
    # configuration).
    with open(os.path.join(build, 'build.ninja'), errors='replace') as f:
        units = sorted(set(re.findall(r'(\S+/Unity/unity_\d+_cxx\.cxx)(?!\.o)(?=[\s|:])', f.read())))
    clashes = []
    missing = set()
    for unit in units:
        if not os.path.isabs(unit):
            unit = os.path.join(build, unit)
        with open(unit) as f:
            batch = re.findall(r'#include "([^"]+)"', f.read())
        seen = {}
        present = [src for src in batch if os.path.exists(src)]
        missing.update(src for src in batch if not os.path.exists(src))
        for src in present:
            names, uses, sealed, _ = info(src)
            hit = sorted(n for n in uses & set(seen) if seen[n] != src)
            if hit:
                clashes.append((src, hit, sorted({seen[n] for n in hit})))
            if sealed and sealed_from(sealed, [info(o)[3] for o in present if o != src]):
                continue
            for n in names:
                seen.setdefault(n, src)
    later = sorted({os.path.relpath(c[0], ROOT) for c in clashes})
    if missing:
        # Sources the build generates: run the check after building.
        print(f"{len(missing)} generated source(s) not made yet, not checked: build first", file=sys.stderr)
        if not listing:
            return 1
    if listing:
        print('\n'.join(later))
        return 0
    for src, hit, earlier in clashes:
        print(f"{os.path.relpath(src, ROOT)}: uses {', '.join(hit)} that "
              f"{', '.join(os.path.relpath(e, ROOT) for e in earlier)} gives internal linkage in the same unity batch")
    if clashes:
        print(f"{len(later)} file(s) clash with an earlier file of their unity batch: rename, or regroup with "
              "scripts/unity-groups.py", file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
