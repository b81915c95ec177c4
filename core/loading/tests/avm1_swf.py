#!/usr/bin/env python3
"""A small SWF writer of its own for AS1/AS2 movies, apart from the tests'
C++ builders: the header, the few tags a compiler emits for timeline code and
library symbols, and an action assembler with labels.

    python3 avm1_swf.py OUT_DIR   writes every movie of MOVIES into OUT_DIR.
"""
import os
import struct
import sys


def u8(v):
    return struct.pack('<B', v)


def u16(v):
    return struct.pack('<H', v & 0xFFFF)


def s16(v):
    return struct.pack('<h', v)


def u32(v):
    return struct.pack('<I', v)


def cstr(s):
    return s.encode('utf-8') + b'\0'


def tag(code, body=b''):
    if len(body) < 0x3F and code not in (39,):
        return u16((code << 6) | len(body)) + body
    return u16((code << 6) | 0x3F) + u32(len(body)) + body


def rect(xmin, xmax, ymin, ymax):
    vals = [xmin, xmax, ymin, ymax]
    nbits = max(max(abs(v).bit_length() + 1 for v in vals), 1)
    bits = format(nbits, '05b') + ''.join(format(v & ((1 << nbits) - 1), '0%db' % nbits) for v in vals)
    bits += '0' * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


class Asm:
    """Actions with labels: `label(name)` marks a place, jumps name one."""

    def __init__(self):
        self.items = []

    def op(self, code, payload=None):
        self.items.append(('op', code, payload))
        return self

    def label(self, name):
        self.items.append(('label', name))
        return self

    def push(self, *values):
        body = b''
        for v in values:
            if v is None:
                body += u8(2)
            elif isinstance(v, Undef):
                body += u8(3)
            elif isinstance(v, Reg):
                body += u8(4) + u8(v.n)
            elif isinstance(v, bool):
                body += u8(5) + u8(1 if v else 0)
            elif isinstance(v, int) and -2**31 <= v < 2**31:
                body += u8(7) + struct.pack('<i', v)
            elif isinstance(v, (int, float)):
                raw = struct.pack('<d', float(v))
                body += u8(6) + raw[4:] + raw[:4]
            else:
                body += u8(0) + cstr(v)
        return self.op(0x96, body)

    def set_local(self, name):
        """var name = the value on the stack."""
        return self.push(name).op(0x4D).op(0x3C)

    def jump(self, code, target):
        self.items.append(('jump', code, target))
        return self

    def function2(self, name, params, registers, flags, body):
        """DefineFunction2: params are (register, name) pairs."""
        code = body.bytes()
        head = cstr(name) + u16(len(params)) + u8(registers) + u16(flags)
        for reg, pname in params:
            head += u8(reg) + cstr(pname)
        head += u16(len(code))
        self.items.append(('raw', u8(0x8E) + u16(len(head)) + head + code))
        return self

    def function(self, name, params, body):
        code = body.bytes()
        head = cstr(name) + u16(len(params)) + b''.join(cstr(p) for p in params) + u16(len(code))
        self.items.append(('raw', u8(0x9B) + u16(len(head)) + head + code))
        return self

    def __getattr__(self, name):
        if name in SIMPLE:
            return lambda: self.op(SIMPLE[name])
        raise AttributeError(name)

    def _size(self, item):
        if item[0] == 'op':
            return 1 if item[1] < 0x80 else 3 + len(item[2] or b'')
        if item[0] == 'jump':
            return 5
        if item[0] == 'raw':
            return len(item[1])
        return 0

    def bytes(self):
        places, pos = {}, 0
        for item in self.items:
            if item[0] == 'label':
                places[item[1]] = pos
            pos += self._size(item)
        out, pos = b'', 0
        for item in self.items:
            pos += self._size(item)
            if item[0] == 'op':
                code, payload = item[1], item[2]
                out += u8(code) if code < 0x80 else u8(code) + u16(len(payload or b'')) + (payload or b'')
            elif item[0] == 'jump':
                out += u8(item[1]) + u16(2) + s16(places[item[2]] - pos)
            elif item[0] == 'raw':
                out += item[1]
        return out


class Undef:
    pass


class Reg:
    def __init__(self, n):
        self.n = n


SIMPLE = {
    'end': 0x00, 'pop': 0x17, 'trace': 0x26, 'get_variable': 0x1C, 'set_variable': 0x1D,
    'define_local': 0x3C, 'call_function': 0x3D, 'return_': 0x3E, 'new_object': 0x40,
    'init_array': 0x42, 'init_object': 0x43, 'typeof': 0x44, 'add2': 0x47, 'less2': 0x48,
    'equals2': 0x49, 'get_member': 0x4E, 'set_member': 0x4F, 'increment': 0x50,
    'call_method': 0x52, 'not_': 0x12, 'get_time': 0x34, 'dup': 0x4C,
}


def do_action(asm):
    return tag(12, asm.bytes() + b'\0')


def show_frame():
    return tag(1)


def define_sprite(cid, frames=1, inner=b''):
    body = u16(cid) + u16(frames) + inner + b''.join(show_frame() for _ in range(frames)) + tag(0)
    return tag(39, body)


def export_assets(pairs):
    return tag(56, u16(len(pairs)) + b''.join(u16(cid) + cstr(name) for cid, name in pairs))


def place_object2(depth, cid, name=None):
    flags = 0x02 | (0x20 if name else 0)
    return tag(26, u8(flags) + u16(depth) + u16(cid) + (cstr(name) if name else b''))


def movie(version, tags, frames, rate=24):
    head = rect(0, 4000, 0, 3000) + u16(rate << 8) + u16(frames)
    body = b''
    if version >= 8:
        body += tag(69, u32(0))
    body += tag(9, b'\xff\xff\xff') + b''.join(tags) + tag(0)
    total = 8 + len(head) + len(body)
    return b'FWS' + u8(version) + u32(total) + head + body


# --- The movies ---------------------------------------------------------


def attach_script(depth, init, name='b1'):
    """_root.attachMovie("box", name, depth[, {a: 5}]); trace of the result's
    name, its depth and, with the init object, its a."""
    a = Asm().push('clip')
    if init:
        a.push('a', 5, 1).init_object()
    a.push(depth, name, 'box', 4 if init else 3, '_root').get_variable().push('attachMovie').call_method()
    a.define_local()
    a.push('clip').get_variable().push('_name').get_member().trace()
    a.push(0, 'clip').get_variable().push('getDepth').call_method().trace()
    if init:
        a.push('clip').get_variable().push('a').get_member().trace()
    a.push(0, '_root').get_variable().push(name).get_member().push('getDepth').call_method().trace()
    return a


def attach_movies():
    out = {}
    for version in (6, 7, 8, 10):
        for order in ('before', 'after'):
            for init in (False, True):
                for depth in (-16385, -16384, -1, 0, 10, 1048575, 2130690044, 2130690045):
                    sprite = [define_sprite(1)]
                    export = [export_assets([(1, 'box')])]
                    defs = sprite + export if order == 'before' else export + sprite
                    script = do_action(attach_script(depth, init))
                    name = 'attach_v%d_%s_%s_%d.swf' % (version, order, 'init' if init else 'plain',
                                                        depth & 0xFFFFFFFF)
                    out[name] = movie(version, defs + [script, show_frame()], 1)
    # The script in frame 2, and an unexported name.
    a = Asm().push(10, 'b1', 'box', 3, '_root').get_variable().push('attachMovie').call_method().trace()
    a.push(11, 'b2', 'nobox', 3, '_root').get_variable().push('attachMovie').call_method().typeof().trace()
    out['attach_frame2.swf'] = movie(8, [define_sprite(1), export_assets([(1, 'box')]), show_frame(),
                                         do_action(a), show_frame()], 2)
    return out


def native_recursion_movies():
    out = {}
    after = Asm().push('after').trace()
    # var a = [1]; a.push(a); <use>; trace("unreached")
    def self_holding(use):
        a = Asm().push(1, 1).init_array().set_local('a')
        a.push('a').get_variable().push(1, 'a').get_variable().push('push').call_method().pop()
        use(a)
        a.push('unreached').trace()
        return a
    out['recursion_trace.swf'] = lambda: self_holding(lambda a: a.push('a').get_variable().trace())
    out['recursion_join.swf'] = lambda: self_holding(
        lambda a: a.push('-', 1, 'a').get_variable().push('join').call_method().trace())
    def pair(a):
        a.push(0).init_array().set_local('x')
        a.push(0).init_array().set_local('y')
        a.push('y').get_variable().push(1, 'x').get_variable().push('push').call_method().pop()
        a.push('x').get_variable().push(1, 'y').get_variable().push('push').call_method().pop()
        a.push('x').get_variable().push('').add2().trace()
        a.push('unreached').trace()
        return a
    out['recursion_pair.swf'] = lambda: pair(Asm())
    # A sort comparator that sorts the array again.
    def comparator(a):
        body = Asm().push('cmp').get_variable().push(1, 'arr').get_variable().push('sort').call_method().pop()
        body.push(0).return_()
        a.function('cmp', ['p', 'q'], body)
        a.push(3, 2, 1, 3).init_array().set_local('arr')
        a.push('cmp').get_variable().push(1, 'arr').get_variable().push('sort').call_method().pop()
        a.push('unreached').trace()
        return a
    out['recursion_sort.swf'] = lambda: comparator(Asm())
    # An element getter that joins its own array.
    def getter(a):
        get = Asm().push(0, 'arr').get_variable().push('join').call_method().return_()
        a.push(0).init_array().set_local('arr')
        a.function('g', [], get)
        a.push(None, 'g').get_variable().push('0', 3, 'arr').get_variable().push('addProperty').call_method().pop()
        a.push('arr').get_variable().push('length', 1).set_member()
        a.push(0, 'arr').get_variable().push('join').call_method().trace()
        a.push('unreached').trace()
        return a
    out['recursion_getter.swf'] = lambda: getter(Asm())
    return {k: movie(8, [do_action(v()), show_frame(), do_action(after), show_frame()], 2)
            for k, v in out.items()}


def huge_array_movies():
    """a = []; a.length = 2e9; then one operation; trace("next") in frame 2."""
    def setup():
        a = Asm().push(0).init_array().set_local('a')
        a.push('a').get_variable().push('length', 2e9).set_member()
        return a
    ops = {
        'reverse': lambda a: a.push(0, 'a').get_variable().push('reverse').call_method().pop(),
        'sort': lambda a: a.push(0, 'a').get_variable().push('sort').call_method().pop(),
        'sort_numeric': lambda a: a.push(16, 1, 'a').get_variable().push('sort').call_method().pop(),
        'concat': lambda a: a.push(1, 1, 'a').get_variable().push('concat').call_method().pop(),
        'slice': lambda a: a.push(0, 1, 'a').get_variable().push('slice').call_method().pop(),
        'splice': lambda a: a.push(0, 1, 'a').get_variable().push('splice').call_method().pop(),
        'unshift': lambda a: a.push(7, 1, 'a').get_variable().push('unshift').call_method().pop(),
        'apply': lambda a: (a.function('f', [], Asm().push(1).return_()),
                            a.push('a').get_variable().push(None, 2, 'f').get_variable()
                            .push('apply').call_method().pop()),
        'join': lambda a: a.push(0, 'a').get_variable().push('join').call_method()
                           .push('length').get_member().trace(),
    }
    out = {}
    after = Asm().push('next').trace()
    for name, op in ops.items():
        a = setup()
        op(a)
        a.push('unreached').trace()
        out['huge_%s.swf' % name] = movie(8, [do_action(a), show_frame(), do_action(after), show_frame()], 2)
    # An endless Push loop.
    a = Asm().label('top').push(1, 2, 3, 4, 5, 6, 7, 8).jump(0x99, 'top')
    out['huge_push.swf'] = movie(8, [do_action(a), show_frame(), do_action(after), show_frame()], 2)
    # s = "x"; 40 times s = s + s.
    a = Asm().push('s', 'x').set_variable().push('i', 0).set_variable()
    a.label('top').push('s', 's').get_variable().push('s').get_variable().add2().set_variable()
    a.push('i', 'i').get_variable().increment().set_variable()
    a.push('i').get_variable().push(40).less2().jump(0x9D, 'top')
    a.push('s').get_variable().push('length').get_member().trace()
    out['huge_doubling.swf'] = movie(8, [do_action(a), show_frame(), do_action(after), show_frame()], 2)
    return out


def preload_movies():
    """DefineFunction2 with root, parent and global preloads, defined and
    called in the root's frame script and in the frame script of a placed
    sprite "kid"."""
    out = {}
    # flags: PRELOAD_GLOBAL 0x100, PRELOAD_PARENT 0x80, PRELOAD_ROOT 0x40,
    # SUPPRESS_SUPER 0x20, SUPPRESS_ARGUMENTS 0x08, SUPPRESS_THIS 0x02.
    def script(where):
        body = Asm()
        for r in (1, 2, 3):
            body.push(where + ' r%d ' % r).push(Reg(r)).typeof().add2().trace()
        body.push(where + ' root ').push(Reg(1)).push('_root').get_variable().equals2().add2().trace()
        if where == 'kid':
            body.push(where + ' parent ').push(Reg(2)).push('_parent').get_variable().equals2().add2().trace()
        a = Asm().function2('f', [], 4, 0x100 | 0x80 | 0x40 | 0x20 | 0x08 | 0x02, body)
        return a.push(0, 'f').call_function().pop()
    for version in (7, 8, 10):
        sprite = define_sprite(1, 1, do_action(script('kid')))
        out['preload_v%d.swf' % version] = movie(
            version, [sprite, place_object2(1, 1, 'kid'), do_action(script('root')), show_frame()], 1)
    return out


def global_movies():
    out = {}
    for version in (4, 5, 6, 7):
        a = Asm().push('_global').get_variable().typeof().trace()
        a.push('_global').get_variable().push('gx', 7).set_member()
        a.push('gx').get_variable().typeof().trace()
        out['global_v%d.swf' % version] = movie(version, [do_action(a), show_frame()], 1)
    return out


def empty_clip_movie(count):
    """count createEmptyMovieClip("c" + i, i) calls in one frame script, then
    the last clip's depth."""
    a = Asm().push('i', 0).set_variable()
    a.label('top')
    a.push('i').get_variable().push('c', 'i').get_variable().add2()
    a.push(2, '_root').get_variable().push('createEmptyMovieClip').call_method().pop()
    a.push('i', 'i').get_variable().increment().set_variable()
    a.push('i').get_variable().push(count).less2().jump(0x9D, 'top')
    a.push('made ').push(0, '_root').get_variable().push('c' + str(count - 1)).get_member().push('getDepth') \
        .call_method().add2().trace()
    return movie(8, [do_action(a), show_frame()], 1)


def runaway_movies():
    """Endless loops: in a frame script, in onEnterFrame, in a getter and in
    a sort comparator; frame 2 traces "frame 2"."""
    out = {}
    endless = Asm().label('top').jump(0x99, 'top')
    frame2 = Asm().push('frame 2').trace()
    out['runaway_frame.swf'] = [do_action(endless)]
    a = Asm().function('loop', [], Asm().label('top').jump(0x99, 'top'))
    a.push('_root').get_variable().push('onEnterFrame', 'loop').get_variable().set_member()
    out['runaway_enter_frame.swf'] = [do_action(a)]
    a = Asm().push(0).init_object().set_local('o')
    a.function('g', [], Asm().label('top').jump(0x99, 'top'))
    a.push(None, 'g').get_variable().push('v', 3, 'o').get_variable().push('addProperty').call_method().pop()
    a.push('o').get_variable().push('v').get_member().trace()
    out['runaway_getter.swf'] = [do_action(a)]
    a = Asm().function('cmp', ['p', 'q'], Asm().label('top').jump(0x99, 'top'))
    a.push('cmp').get_variable().push(1, 3, 2, 1, 3).init_array().push('sort').call_method().pop()
    out['runaway_sort.swf'] = [do_action(a)]
    return {k: movie(8, v + [show_frame(), do_action(frame2), show_frame(), show_frame()], 3)
            for k, v in out.items()}


def garbage_movies():
    """Long frame scripts that make garbage: an object per step, alone or
    through calls of each kind; the second frame traces "next"."""
    after = Asm().push('next').trace()
    n = 1000000

    def loop(a, steps, body):
        a.push('t', 0).set_variable().push('i', 0).set_variable()
        a.label('top')
        body(a)
        a.push('i', 'i').get_variable().increment().set_variable()
        a.push('i').get_variable().push(steps).less2().jump(0x9D, 'top')
        a.push('t').get_variable().trace()
        return a

    def add_a(a):
        # t = t + (the object on the stack).a
        a.push('a').get_member().push('t').get_variable().add2().push('t').op(0x4D).set_variable()
        return a

    out = {}
    # for (i = 0; i < n; i++) { o = {a: i, b: "x"}; t = t + o.a }
    out['garbage_loop.swf'] = loop(Asm(), n, lambda a: add_a(a.push('a', 'i').get_variable().push('b', 'x', 2)
                                                          .init_object()))
    # The same loop for one step: the harness's own footprint beside the garbage.
    out['garbage_one.swf'] = loop(Asm(), 1, lambda a: add_a(a.push('a', 'i').get_variable().push('b', 'x', 2)
                                                          .init_object()))
    a = Asm()
    # function plain(i) { return {a: i} }, as DefineFunction does it.
    a.function('plain', ['i'], Asm().push('a', 'i').get_variable().push(1).init_object().return_())
    # The same with the argument in a register and nothing preloaded.
    a.function2('fast', [(1, 'i')], 2, 0x0002 | 0x0008 | 0x0020,
                Asm().push('a', Reg(1), 1).init_object().return_())
    # function K(i) { this.a = i }
    a.function('K', ['i'], Asm().push('this').get_variable().push('a', 'i').get_variable().set_member())
    # holder = {make: plain}
    a.push('holder', 'make', 'plain').get_variable().push(1).init_object().set_variable()

    def calls(a):
        a.push('i').get_variable().push(1, 'plain').call_function()
        add_a(a)
        a.push('i').get_variable().push(1, 'fast').call_function()
        add_a(a)
        a.push('i').get_variable().push(1, 'holder').get_variable().push('make').call_method()
        add_a(a)
        a.push('i').get_variable().push(1, 'K').new_object()
        add_a(a)
    out['garbage_calls.swf'] = loop(a, n // 4, calls)
    # The garbage loop in the root's onEnterFrame, which removes itself.
    body = loop(Asm().push('this').get_variable().push('onEnterFrame').op(0x3A).pop(), n,
                lambda a: add_a(a.push('a', 'i').get_variable().push('b', 'x', 2).init_object()))
    a = Asm().push('this').get_variable().push('onEnterFrame')
    a.function('', [], body)
    out['garbage_handler.swf'] = a.set_member()
    # a = []; for (i = 0; i < 10n; i++) a[i] = {a: i, b: "x"}: all of it kept.
    a = Asm().push('a', 0).init_array().set_variable()
    out['garbage_kept.swf'] = loop(a, 10 * n, lambda a: a.push('a').get_variable().push('i').get_variable()
                                   .push('a', 'i').get_variable().push('b', 'x', 2).init_object().set_member())
    # o = {}; for (i = 0; i < 10n; i++) o["k" + i] = i: names kept in one object.
    a = Asm().push('o', 0).init_object().set_variable()
    out['kept_names.swf'] = loop(a, 10 * n, lambda a: a.push('o').get_variable().push('k', 'i').get_variable().add2()
                                 .push('i').get_variable().set_member())
    # a = []; for (i = 0; i < 10n; i++) a[i] = function () { return 1 }: closures kept.
    a = Asm().push('a', 0).init_array().set_variable()
    out['kept_closures.swf'] = loop(a, 10 * n, lambda a: a.push('a').get_variable().push('i').get_variable()
                                    .function('', [], Asm().push(1).return_()).set_member())
    return {k: movie(8, [do_action(v), show_frame(), do_action(after), show_frame()], 2) for k, v in out.items()}


def field_join_movie():
    """h = tf.htmlText of a field of 4 million characters (the field then
    emptied); a thousand times t = h + "<p>x</p>", read whole
    (t.indexOf("z")) and kept in an array; the second frame traces "next"."""
    a = Asm().push(100, 100, 0, 0, 1, 'tf', 6, 'this').get_variable().push('createTextField').call_method().pop()
    a.push('s', 'x').set_variable().push('i', 0).set_variable()
    a.label('double').push('s', 's').get_variable().push('s').get_variable().add2().set_variable()
    a.push('i', 'i').get_variable().increment().set_variable()
    a.push('i').get_variable().push(22).less2().jump(0x9D, 'double')
    a.push('tf').get_variable().push('text', 's').get_variable().set_member()
    a.push('h', 'tf').get_variable().push('htmlText').get_member().set_variable()
    a.push('tf').get_variable().push('text', '').set_member()
    a.push('a', 0).init_array().set_variable().push('i', 0).set_variable()
    a.label('top').push('t', 'h').get_variable().push('<p>x</p>').add2().set_variable()
    a.push('z', 1, 't').get_variable().push('indexOf').call_method().pop()
    a.push('a').get_variable().push('i').get_variable().push('t').get_variable().set_member()
    a.push('i', 'i').get_variable().increment().set_variable()
    a.push('i').get_variable().push(1000).less2().jump(0x9D, 'top')
    a.push('unreached').trace()
    after = Asm().push('next').trace()
    return movie(8, [do_action(a), show_frame(), do_action(after), show_frame()], 2)


def all_movies():
    out = {}
    out.update(attach_movies())
    out.update(native_recursion_movies())
    out.update(huge_array_movies())
    out.update(preload_movies())
    out.update(global_movies())
    out['empty_clips_10000.swf'] = empty_clip_movie(10000)
    out['empty_clips_100000.swf'] = empty_clip_movie(100000)
    out.update(runaway_movies())
    out.update(garbage_movies())
    out['field_joins.swf'] = field_join_movie()
    return out


if __name__ == '__main__':
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, data in all_movies().items():
        with open(os.path.join(sys.argv[1], name), 'wb') as f:
            f.write(data)
