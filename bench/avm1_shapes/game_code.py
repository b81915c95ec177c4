"""Game-shaped AVM1 programs, written once as a small syntax tree that gives
both the avm1asm source (in the shapes the Flash compilers give it) and the
JavaScript twin, so that the two always do the same work.

A program is a list of class definitions and a function `run` whose result
is traced. Its shapes: names from a constant pool or pushed as literals;
`run`, the constructors and methods as DefineFunction (parameters and
locals by name) or DefineFunction2 (in registers, `this` and `super`
preloaded where used; a function holding a function expression keeps its
locals by name, as the compilers do, so that the inner one can see them).
"""

ALU = {"+": ["Add2"], "-": ["Subtract"], "*": ["Multiply"], "/": ["Divide"], "%": ["Modulo"],
       "<": ["Less2"], ">": ["Greater"], "<=": ["Greater", "Not"], ">=": ["Less2", "Not"],
       "==": ["Equals2"], "!=": ["Equals2", "Not"], "===": ["StrictEquals"], "!==": ["StrictEquals", "Not"],
       "&": ["BitAnd"], "|": ["BitOr"], "^": ["BitXor"], "<<": ["BitLShift"], ">>": ["BitRShift"]}


class Code:
    """What one function's body is emitted with: its names, its registers
    (a name's register, absent when the name is a variable) and its labels."""

    def __init__(self, names, shape, regs, labels):
        self.n, self.shape, self.regs, self.labels = names, shape, regs, labels

    def label(self, what):
        self.labels[0] += 1
        return "%s%d" % (what, self.labels[0])


def _s(x):
    """A Python value as the node of its literal."""
    if isinstance(x, Node):
        return x
    if x is None or isinstance(x, bool):
        return Literal(x)
    return Num(x) if isinstance(x, (int, float)) else Str(x)


class Node:
    def walk(self):
        yield self
        for k in self.kids():
            if isinstance(k, Node):
                yield from k.walk()

    def kids(self):
        return ()


# --- expressions ---

class Num(Node):
    def __init__(self, v):
        self.v = v

    def asm(self, c):
        return ["Push %s" % repr(self.v)]

    def js(self):
        return repr(self.v)


class Literal(Node):
    """null, true or false."""

    def __init__(self, v):
        self.v = v

    def asm(self, c):
        return ["Push %s" % {None: "null", True: "true", False: "false"}[self.v]]

    def js(self):
        return {None: "null", True: "true", False: "false"}[self.v]


class Str(Node):
    def __init__(self, v):
        self.v = v

    def asm(self, c):
        return ["Push %s" % c.n(self.v)]

    def js(self):
        return '"%s"' % self.v


class Var(Node):
    def __init__(self, name):
        self.name = name

    def asm(self, c):
        if self.name in c.regs:
            return ["Push r:%d" % c.regs[self.name]]
        return ["Push %s" % c.n(self.name), "GetVariable"]

    def js(self):
        return self.name


class This(Node):
    def asm(self, c):
        return ["Push r:%d" % c.regs["this"]] if "this" in c.regs else ["Push %s" % c.n("this"), "GetVariable"]

    def js(self):
        return "this"


class Get(Node):
    def __init__(self, o, name):
        self.o, self.name = _s(o), name

    def kids(self):
        return (self.o,)

    def asm(self, c):
        return self.o.asm(c) + ["Push %s" % c.n(self.name), "GetMember"]

    def js(self):
        return "%s.%s" % (self.o.js(), self.name)


class Idx(Node):
    def __init__(self, o, i):
        self.o, self.i = _s(o), _s(i)

    def kids(self):
        return (self.o, self.i)

    def asm(self, c):
        return self.o.asm(c) + self.i.asm(c) + ["GetMember"]

    def js(self):
        return "%s[%s]" % (self.o.js(), self.i.js())


class Op(Node):
    def __init__(self, op, a, b):
        self.op, self.a, self.b = op, _s(a), _s(b)

    def kids(self):
        return (self.a, self.b)

    def asm(self, c):
        if self.op in ("&&", "||"):
            skip = c.label("sc")
            test = ["Not"] if self.op == "&&" else []
            return self.a.asm(c) + ["PushDuplicate"] + test + ["If " + skip, "Pop"] + self.b.asm(c) + [skip + ":"]
        return self.a.asm(c) + self.b.asm(c) + ALU[self.op]

    def js(self):
        return "(%s %s %s)" % (self.a.js(), self.op, self.b.js())


class Not(Node):
    def __init__(self, a):
        self.a = _s(a)

    def kids(self):
        return (self.a,)

    def asm(self, c):
        return self.a.asm(c) + ["Not"]

    def js(self):
        return "!%s" % self.a.js()


class Typeof(Node):
    def __init__(self, a):
        self.a = _s(a)

    def kids(self):
        return (self.a,)

    def asm(self, c):
        return self.a.asm(c) + ["TypeOf"]

    def js(self):
        return "(typeof %s)" % self.a.js()


class InstanceOf(Node):
    def __init__(self, a, cls):
        self.a, self.cls = _s(a), Var(cls)

    def kids(self):
        return (self.a,)

    def asm(self, c):
        return self.a.asm(c) + self.cls.asm(c) + ["InstanceOf"]

    def js(self):
        return "(%s instanceof %s)" % (self.a.js(), self.cls.js())


def _args(c, args):
    out = []
    for a in reversed(args):
        out += a.asm(c)
    return out + ["Push %d" % len(args)]


class Call(Node):
    """A call of a function by its name (a local one in a register is called
    as a method of nothing, as the compilers call it)."""

    def __init__(self, f, *args):
        self.f, self.args = f, [_s(a) for a in args]

    def kids(self):
        return self.args

    def asm(self, c):
        if self.f in c.regs:
            return _args(c, self.args) + ["Push r:%d, undefined" % c.regs[self.f], "CallMethod"]
        return _args(c, self.args) + ["Push %s" % c.n(self.f), "CallFunction"]

    def js(self):
        return "%s(%s)" % (self.f, ", ".join(a.js() for a in self.args))


class Method(Node):
    def __init__(self, o, name, *args):
        self.o, self.name, self.args = _s(o), name, [_s(a) for a in args]

    def kids(self):
        return [self.o] + self.args

    def asm(self, c):
        return _args(c, self.args) + self.o.asm(c) + ["Push %s" % c.n(self.name), "CallMethod"]

    def js(self):
        return "%s.%s(%s)" % (self.o.js(), self.name, ", ".join(a.js() for a in self.args))


class New(Node):
    def __init__(self, cls, *args):
        self.cls, self.args = cls, [_s(a) for a in args]

    def kids(self):
        return self.args

    def asm(self, c):
        return _args(c, self.args) + ["Push %s" % c.n(self.cls), "NewObject"]

    def js(self):
        return "new %s(%s)" % (self.cls, ", ".join(a.js() for a in self.args))


class ObjLit(Node):
    def __init__(self, *pairs):
        self.pairs = [(k, _s(v)) for k, v in pairs]

    def kids(self):
        return [v for _, v in self.pairs]

    def asm(self, c):
        out = []
        for k, v in self.pairs:
            out += ["Push %s" % c.n(k)] + v.asm(c)
        return out + ["Push %d" % len(self.pairs), "InitObject"]

    def js(self):
        return "{%s}" % ", ".join("%s: %s" % (k, v.js()) for k, v in self.pairs)


class ArrLit(Node):
    def __init__(self, *items):
        self.items = [_s(a) for a in items]

    def kids(self):
        return self.items

    def asm(self, c):
        return _args(c, self.items) + ["InitArray"]

    def js(self):
        return "[%s]" % ", ".join(a.js() for a in self.items)


class Fn(Node):
    """A function expression."""

    def __init__(self, params, *body):
        self.params, self.body = list(params), list(body)

    def asm(self, c):
        return function_asm(c, "", self.params, self.body)

    def js(self):
        return "function (%s) {\n%s}" % (", ".join(self.params), "".join(s.js() for s in self.body))


class SuperCall(Node):
    def __init__(self, *args):
        self.args = [_s(a) for a in args]

    def kids(self):
        return self.args

    def asm(self, c):
        sup = ["Push r:%d" % c.regs["super"]] if "super" in c.regs else ["Push %s" % c.n("super"), "GetVariable"]
        return _args(c, self.args) + sup + ["Push undefined", "CallMethod"]

    def js(self):
        return "%s.call(%s)" % ("__base", ", ".join(["this"] + [a.js() for a in self.args]))


# --- statements ---

class Let(Node):
    """var name = value."""

    def __init__(self, name, v):
        self.name, self.v = name, _s(v)

    def kids(self):
        return (self.v,)

    def asm(self, c):
        if self.name in c.regs:
            return self.v.asm(c) + ["StoreRegister %d" % c.regs[self.name], "Pop"]
        if c.shape == "timeline":
            return ["Push %s" % c.n(self.name)] + self.v.asm(c) + ["SetVariable"]
        return ["Push %s" % c.n(self.name)] + self.v.asm(c) + ["DefineLocal"]

    def js(self):
        return "var %s = %s;\n" % (self.name, self.v.js())


class Set(Let):
    def asm(self, c):
        if self.name in c.regs:
            return self.v.asm(c) + ["StoreRegister %d" % c.regs[self.name], "Pop"]
        return ["Push %s" % c.n(self.name)] + self.v.asm(c) + ["SetVariable"]

    def js(self):
        return "%s = %s;\n" % (self.name, self.v.js())


class Inc(Node):
    def __init__(self, name):
        self.name = name

    def asm(self, c):
        if self.name in c.regs:
            return ["Push r:%d" % c.regs[self.name], "Increment", "StoreRegister %d" % c.regs[self.name], "Pop"]
        return ["Push %s, %s" % (c.n(self.name), c.n(self.name)), "GetVariable", "Increment", "SetVariable"]

    def js(self):
        return "%s++;\n" % self.name


class SetM(Node):
    def __init__(self, o, name, v):
        self.o, self.name, self.v = _s(o), name, _s(v)

    def kids(self):
        return (self.o, self.v)

    def asm(self, c):
        return self.o.asm(c) + ["Push %s" % c.n(self.name)] + self.v.asm(c) + ["SetMember"]

    def js(self):
        return "%s.%s = %s;\n" % (self.o.js(), self.name, self.v.js())


class SetI(Node):
    def __init__(self, o, i, v):
        self.o, self.i, self.v = _s(o), _s(i), _s(v)

    def kids(self):
        return (self.o, self.i, self.v)

    def asm(self, c):
        return self.o.asm(c) + self.i.asm(c) + self.v.asm(c) + ["SetMember"]

    def js(self):
        return "%s[%s] = %s;\n" % (self.o.js(), self.i.js(), self.v.js())


class Do(Node):
    def __init__(self, e):
        self.e = e

    def kids(self):
        return (self.e,)

    def asm(self, c):
        return self.e.asm(c) + ["Pop"]

    def js(self):
        return "%s;\n" % self.e.js()


class Delete(Node):
    def __init__(self, o, key):
        self.o, self.key = _s(o), _s(key)

    def kids(self):
        return (self.o, self.key)

    def asm(self, c):
        return self.o.asm(c) + self.key.asm(c) + ["Delete", "Pop"]

    def js(self):
        return "delete %s[%s];\n" % (self.o.js(), self.key.js())


class Ret(Node):
    def __init__(self, e):
        self.e = _s(e)

    def kids(self):
        return (self.e,)

    def asm(self, c):
        return self.e.asm(c) + ([] if c.shape == "timeline" else ["Return"])

    def js(self):
        return "return %s;\n" % self.e.js()


class Block(Node):
    def __init__(self, body):
        self.body = list(body)

    def kids(self):
        return self.body

    def asm(self, c):
        out = []
        for s in self.body:
            out += s.asm(c)
        return out

    def js(self):
        return "".join(s.js() for s in self.body)


class While(Node):
    def __init__(self, cond, *body):
        self.cond, self.body = _s(cond), Block(body)

    def kids(self):
        return (self.cond, self.body)

    def asm(self, c):
        top, end = c.label("top"), c.label("end")
        return [top + ":"] + self.cond.asm(c) + ["Not", "If " + end] + self.body.asm(c) + ["Jump " + top, end + ":"]

    def js(self):
        return "while (%s) {\n%s}\n" % (self.cond.js(), self.body.js())


def For(name, start, cond, *body):
    """for (var name = start; cond; name++) body."""
    return Block([Let(name, start), While(cond, *(list(body) + [Inc(name)]))])


class If(Node):
    def __init__(self, cond, then, otherwise=()):
        self.cond, self.then, self.otherwise = _s(cond), Block(then), Block(otherwise)

    def kids(self):
        return (self.cond, self.then, self.otherwise)

    def asm(self, c):
        other, end = c.label("else"), c.label("fi")
        out = self.cond.asm(c) + ["Not", "If " + other] + self.then.asm(c)
        if self.otherwise.body:
            return out + ["Jump " + end, other + ":"] + self.otherwise.asm(c) + [end + ":"]
        return out + [other + ":"]

    def js(self):
        out = "if (%s) {\n%s}" % (self.cond.js(), self.then.js())
        return out + (" else {\n%s}\n" % self.otherwise.js() if self.otherwise.body else "\n")


class ForIn(Node):
    """for (name in o) body: Enumerate2, then register 0 takes each name."""

    def __init__(self, name, o, *body):
        self.name, self.o, self.body = name, _s(o), Block(body)

    def kids(self):
        return (self.o, self.body)

    def asm(self, c):
        top, end = c.label("next"), c.label("done")
        if self.name in c.regs:
            take = ["Push r:0", "StoreRegister %d" % c.regs[self.name], "Pop"]
        else:
            take = ["Push %s, r:0" % c.n(self.name), "DefineLocal" if c.shape != "timeline" else "SetVariable"]
        # Running to the end empties the enumeration: no break leaves names.
        return (self.o.asm(c) + ["Enumerate2", top + ":", "StoreRegister 0", "Push null", "Equals2", "If " + end]
                + take + self.body.asm(c) + ["Jump " + top, end + ":"])

    def js(self):
        return "for (var %s in %s) {\n%s}\n" % (self.name, self.o.js(), self.body.js())


class Switch(Node):
    """switch (e) { case v: body; break; ... default: body } as the compilers
    give it: the value in register 0, a StrictEquals and If per case."""

    def __init__(self, e, cases, default=()):
        self.e, self.cases, self.default = _s(e), [(_s(v), Block(b)) for v, b in cases], Block(default)

    def kids(self):
        return [self.e] + [b for _, b in self.cases] + [self.default]

    def asm(self, c):
        labels = [c.label("case") for _ in self.cases]
        other, end = c.label("default"), c.label("esac")
        out = self.e.asm(c) + ["StoreRegister 0"]
        for k, (v, _) in enumerate(self.cases):
            out += (["Push r:0"] if k else []) + v.asm(c) + ["StrictEquals", "If " + labels[k]]
        out += ["Jump " + other]
        for k, (_, body) in enumerate(self.cases):
            out += [labels[k] + ":"] + body.asm(c) + ["Jump " + end]
        return out + [other + ":"] + self.default.asm(c) + [end + ":"]

    def js(self):
        out = "switch (%s) {\n" % self.e.js()
        for v, body in self.cases:
            out += "case %s:\n%sbreak;\n" % (v.js(), body.js())
        return out + "default:\n%s}\n" % self.default.js()


# --- functions and classes ---

def _inside(body):
    """The nodes of the body outside its inner functions."""
    stack = list(body)
    while stack:
        node = stack.pop()
        yield node
        if not isinstance(node, Fn):
            stack.extend(k for k in node.kids() if isinstance(k, Node))


def function_asm(c, name, params, body):
    """DefineFunction (names) or DefineFunction2 (registers) of the body."""
    locals_, inner = _locals_outside(body)
    uses_this = any(isinstance(x, This) for x in _inside(body))
    uses_super = any(isinstance(x, SuperCall) for x in _inside(body))
    if c.shape != "function2":
        inner_c = Code(c.n, "function", {}, c.labels)
        return (['DefineFunction "%s" (%s) {' % (name, ", ".join(params))] + Block(body).asm(inner_c) + ["}"])
    regs, k = {}, 1
    flags = []
    if uses_this:
        regs["this"], k = k, k + 1
        flags.append("PreloadThis")
    else:
        flags.append("SuppressThis")
    flags.append("SuppressArguments")
    if uses_super:
        regs["super"], k = k, k + 1
        flags.append("PreloadSuper")
    else:
        flags.append("SuppressSuper")
    shown = []
    for p in params:
        if inner:
            shown.append(p)
        else:
            regs[p], k = k, k + 1
            shown.append("r:%d %s" % (regs[p], p))
    if not inner:
        for name_ in locals_:
            if name_ not in regs:
                regs[name_], k = k, k + 1
    inner_c = Code(c.n, "function2", regs, c.labels)
    head = 'DefineFunction2 "%s" regs=%d flags=%s (%s) {' % (name, k, "|".join(flags), ", ".join(shown))
    return [head] + Block(body).asm(inner_c) + ["}"]


def _locals_outside(body):
    names = []
    for node in _inside(body):
        if isinstance(node, (Let, ForIn)) and node.name not in names:
            names.append(node.name)
    inner = any(isinstance(x, Fn) for x in _inside(body))
    return names, inner


class Class:
    """An AS2 class: _global.Name = function (params) {...}; Name extends
    Base; each method put on Name.prototype."""

    def __init__(self, name, params, ctor, methods=(), base=None):
        self.name, self.params, self.ctor, self.methods, self.base = name, params, ctor, list(methods), base

    def asm(self, c):
        g = ["Push %s" % c.n("_global"), "GetVariable"]
        out = g + ["Push %s" % c.n(self.name)] + function_asm(c, "", self.params, self.ctor) + ["SetMember"]
        if self.base:
            out += ["Push %s" % c.n(self.name), "GetVariable", "Push %s" % c.n(self.base), "GetVariable", "Extends"]
        for m, params, body in self.methods:
            out += (["Push %s" % c.n(self.name), "GetVariable", "Push %s" % c.n("prototype"), "GetMember",
                     "Push %s" % c.n(m)] + function_asm(c, "", params, body) + ["SetMember"])
        return out

    def js(self):
        ctor = "".join(s.js() for s in self.ctor).replace("__base", self.base or "")
        out = "function %s(%s) {\n%s}\n" % (self.name, ", ".join(self.params), ctor)
        if self.base:
            out += "%s.prototype = Object.create(%s.prototype);\n" % (self.name, self.base)
            out += "%s.prototype.constructor = %s;\n" % (self.name, self.name)
        for m, params, body in self.methods:
            out += "%s.prototype.%s = function (%s) {\n%s};\n" % (self.name, m, ", ".join(params),
                                                                  "".join(s.js() for s in body))
        return out


def merge_pushes(lines):
    """Adjacent Pushes as one, as the compilers write them."""
    out = []
    for line in lines:
        if line.startswith("Push ") and out and out[-1].startswith("Push "):
            out[-1] += ", " + line[5:]
        else:
            out.append(line)
    return out


class Program:
    def __init__(self, classes, body, setup=()):
        self.classes, self.body, self.setup = list(classes), list(body), list(setup)

    def asm(self, names, shape):
        """The prelude (classes, setup, `run`) and the work (`run()`)."""
        c = Code(names, shape, {}, [0])
        out = []
        for cls in self.classes:
            out += cls.asm(c)
        out += Block(self.setup).asm(Code(names, "timeline", {}, c.labels))
        out += function_asm(c, "run", [], self.body)
        return merge_pushes(out), merge_pushes(["Push 0, %s" % names("run"), "CallFunction"])

    def js(self, name):
        out = "".join(cls.js() for cls in self.classes)
        out += "".join(s.js() for s in self.setup)
        out += "function run() {\n%s}\n" % "".join(s.js() for s in self.body)
        out += ("const wall = process.argv[2] === \"wall\";\n"
                "function seconds() {\n"
                "    if (wall) return performance.now() / 1000;\n"
                "    const u = process.cpuUsage();\n"
                "    return (u.user + u.system) / 1e6;\n"
                "}\n"
                "let best = 1e9, r;\n"
                "for (let k = 0; k < 3; k++) { const t0 = seconds(); r = run(); best = Math.min(best, seconds() - t0); }\n"
                'console.log("%s " + r + " " + best.toFixed(4));\n' % name)
        return out
