"""The work AS2 games do beyond the loops and calls of shapes.py: strings,
arrays, construction, object literals, for-in, Math, switch, typeof and
instanceof, closures with call and apply, delete. Each is a game_code
Program; shapes.py writes it in each shape beside its JavaScript twin."""
from game_code import (ArrLit, Call, Class, Delete, Do, Fn, For, ForIn, Get, Idx, If, Inc, InstanceOf, Let,
                       Method, New, Not, Num, ObjLit, Op, Program, Ret, Set, SetI, SetM, SuperCall, Switch, This,
                       Typeof, Var)

V = Var


def string_build():
    # s += "x" + i; and String(i) of each i, as scores and labels are built.
    return Program([], [
        Let("s", ""), Let("n", 0),
        For("i", 0, Op("<", V("i"), 40000),
            Set("s", Op("+", V("s"), Op("+", "x", V("i")))),
            Set("n", Op("+", V("n"), Get(Call("String", V("i")), "length")))),
        Ret(Op("+", Get(V("s"), "length"), V("n")))])


def string_methods():
    # charAt, charCodeAt, indexOf, substr and substring of one text.
    text = "the quick brown fox jumps over the lazy dog 0123456789"
    return Program([], [
        Let("t", text), Let("k", 0),
        For("i", 0, Op("<", V("i"), 150000),
            Let("c", Method(V("t"), "charAt", Op("%", V("i"), 50))),
            Set("k", Op("+", V("k"), Method(V("t"), "indexOf", V("c")))),
            Set("k", Op("+", V("k"), Method(V("t"), "charCodeAt", Op("%", V("i"), 30)))),
            Set("k", Op("+", V("k"), Get(Method(V("t"), "substr", Op("%", V("i"), 40), 5), "length"))),
            Set("k", Op("+", V("k"), Get(Method(V("t"), "substring", 3, Op("%", V("i"), 20)), "length")))),
        Ret(V("k"))])


def split_join():
    # A saved line split into its fields and joined again.
    return Program([], [
        Let("line", "12,7,alpha,beta,3.5,gamma,100,delta,9,omega"), Let("k", 0),
        For("i", 0, Op("<", V("i"), 25000),
            Let("parts", Method(V("line"), "split", ",")),
            Set("k", Op("+", V("k"), Get(V("parts"), "length"))),
            Set("k", Op("+", V("k"), Get(Method(V("parts"), "join", "-"), "length")))),
        Ret(V("k"))])


def array_index():
    # push, reads and writes by index with length in the loop test, pop.
    return Program([], [
        Let("a", ArrLit()), Let("s", 0),
        For("i", 0, Op("<", V("i"), 200000), Do(Method(V("a"), "push", V("i")))),
        For("i", 0, Op("<", V("i"), Get(V("a"), "length")),
            SetI(V("a"), V("i"), Op("*", Idx(V("a"), V("i")), 2))),
        For("i", 0, Op("<", V("i"), Get(V("a"), "length")), Set("s", Op("+", V("s"), Idx(V("a"), V("i"))))),
        If(Op(">", Get(V("a"), "length"), 0), [Set("s", Op("+", V("s"), Method(V("a"), "pop")))]),
        For("i", 0, Op("<", V("i"), 20000), Set("s", Op("-", V("s"), Method(V("a"), "pop")))),
        Ret(Op("+", V("s"), Get(V("a"), "length")))])


def particles():
    # a[i].x += a[i].vx over object literals, as a game's frame moves them.
    return Program([], [
        Let("a", ArrLit()),
        For("i", 0, Op("<", V("i"), 1000),
            Do(Method(V("a"), "push", ObjLit(("x", V("i")), ("y", 0), ("vx", Op("%", V("i"), 7)), ("vy", 1))))),
        For("k", 0, Op("<", V("k"), 300),
            For("i", 0, Op("<", V("i"), 1000),
                SetM(Idx(V("a"), V("i")), "x", Op("+", Get(Idx(V("a"), V("i")), "x"), Get(Idx(V("a"), V("i")), "vx"))),
                SetM(Idx(V("a"), V("i")), "y", Op("+", Get(Idx(V("a"), V("i")), "y"), Get(Idx(V("a"), V("i")), "vy"))))),
        Ret(Op("+", Get(Idx(V("a"), 999), "x"), Get(Idx(V("a"), 500), "y")))])


def sort_splice():
    # A comparator sort of scores, then splices out of the middle.
    return Program([], [
        Let("a", ArrLit()),
        For("i", 0, Op("<", V("i"), 20000), Do(Method(V("a"), "push", Op("%", Op("*", V("i"), 7919), 10007)))),
        Do(Method(V("a"), "sort", Fn(["x", "y"], Ret(Op("-", V("x"), V("y")))))),
        Let("s", Op("+", Idx(V("a"), 0), Idx(V("a"), 19999))),
        For("i", 0, Op("<", V("i"), 3000), Set("s", Op("+", V("s"), Idx(Method(V("a"), "splice", 100, 1), 0))),
            Do(Method(V("a"), "splice", 50, 0, V("i")))),
        Ret(Op("+", V("s"), Get(V("a"), "length")))])


def construct():
    # new of an AS2 class whose constructor calls its super constructor.
    point = Class("Point", ["x", "y"], [SetM(This(), "x", V("x")), SetM(This(), "y", V("y"))],
                  [("len", [], [Ret(Op("+", Get(This(), "x"), Get(This(), "y")))])])
    body = Class("Body", ["x", "y", "m"], [Do(SuperCall(V("x"), V("y"))), SetM(This(), "m", V("m"))], base="Point")
    return Program([point, body], [
        Let("s", 0),
        For("i", 0, Op("<", V("i"), 100000),
            Let("p", New("Body", V("i"), 1, 2)),
            Set("s", Op("+", V("s"), Op("+", Method(V("p"), "len"), Get(V("p"), "m")))),
            Let("q", New("Point", 1, V("i"))),
            Set("s", Op("+", V("s"), Get(V("q"), "y")))),
        Ret(V("s"))])


def nested_members():
    # o.p.q = o.p.q + i through an object literal's members.
    return Program([], [
        Let("o", ObjLit(("p", ObjLit(("q", 0), ("w", 1))), ("n", 0))),
        For("i", 0, Op("<", V("i"), 500000),
            SetM(Get(V("o"), "p"), "q", Op("+", Get(Get(V("o"), "p"), "q"), V("i"))),
            SetM(V("o"), "n", Op("+", Get(V("o"), "n"), Get(Get(V("o"), "p"), "w")))),
        Ret(Op("+", Get(Get(V("o"), "p"), "q"), Get(V("o"), "n")))])


def for_in():
    # for (k in o) over a table of twenty entries.
    pairs = [("k%d" % i, i) for i in range(20)]
    return Program([], [
        Let("o", ObjLit(*pairs)), Let("s", 0),
        For("j", 0, Op("<", V("j"), 15000),
            ForIn("k", V("o"), Set("s", Op("+", V("s"), Idx(V("o"), V("k")))))),
        Ret(V("s"))])


def math():
    # Math's members as games call them.
    m = V("Math")
    return Program([], [
        Let("s", 0), Let("n", 0),
        For("i", 0, Op("<", V("i"), 120000),
            Set("s", Op("+", V("s"), Method(m, "floor", Op("/", V("i"), 3)))),
            Set("s", Op("+", V("s"), Method(m, "abs", Op("-", 500, V("i"))))),
            Set("s", Op("+", V("s"), Method(m, "floor", Method(m, "sqrt", V("i"))))),
            Set("s", Op("+", V("s"), Op("+", Method(m, "min", V("i"), 50), Method(m, "max", V("i"), 20000)))),
            Set("s", Op("+", V("s"), Method(m, "round", Op("*", Get(m, "PI"), 2)))),
            If(Op("<", Method(m, "random"), 1), [Inc("n")])),
        Ret(Op("+", V("s"), V("n")))])


def switches():
    # switch on a number and on a string.
    names = ["walk", "jump", "fall"]
    return Program([], [
        Let("s", 0), Let("modes", ArrLit(*names)),
        For("i", 0, Op("<", V("i"), 300000),
            Switch(Op("%", V("i"), 5), [(0, [Set("s", Op("+", V("s"), 1))]), (1, [Set("s", Op("+", V("s"), 3))]),
                                        (2, [Set("s", Op("-", V("s"), 1))])], [Set("s", Op("+", V("s"), 2))]),
            Switch(Idx(V("modes"), Op("%", V("i"), 3)), [("walk", [Set("s", Op("+", V("s"), 5))]),
                                                         ("jump", [Set("s", Op("+", V("s"), 7))])],
                   [Inc("s")])),
        Ret(V("s"))])


def type_tests():
    # typeof and instanceof on a mixed list.
    point = Class("Point", ["x"], [SetM(This(), "x", V("x"))])
    return Program([point], [
        Let("items", ArrLit(1, "two", New("Point", 3), ObjLit(("x", 4)), True)), Let("s", 0),
        For("i", 0, Op("<", V("i"), 250000),
            Let("v", Idx(V("items"), Op("%", V("i"), 5))),
            If(Op("==", Typeof(V("v")), "number"), [Set("s", Op("+", V("s"), V("v")))]),
            If(Op("==", Typeof(V("v")), "string"), [Set("s", Op("+", V("s"), 2))]),
            If(InstanceOf(V("v"), "Point"), [Set("s", Op("+", V("s"), Get(V("v"), "x")))])),
        Ret(V("s"))])


def closures():
    # A made closure called plainly, by call and by apply.
    return Program([], [
        Let("k", 3),
        Let("add", Fn(["x"], Ret(Op("+", V("x"), V("k"))))),
        Let("s", 0),
        For("i", 0, Op("<", V("i"), 100000),
            Set("s", Call("add", V("s"))),
            Set("s", Op("-", V("s"), Method(V("add"), "call", None, Op("&", V("i"), 3)))),
            Set("s", Op("+", V("s"), Method(V("add"), "apply", None, ArrLit(Op("&", V("i"), 1)))))),
        Ret(V("s"))])


def deletes():
    # Members made and deleted, as a game's tables of live things change.
    return Program([], [
        Let("o", ObjLit()), Let("s", 0),
        For("i", 0, Op("<", V("i"), 150000),
            Let("key", Op("+", "e", Op("%", V("i"), 16))),
            If(Op("==", Typeof(Idx(V("o"), V("key"))), "undefined"), [SetI(V("o"), V("key"), V("i"))],
               [Set("s", Op("+", V("s"), Idx(V("o"), V("key")))), Delete(V("o"), V("key"))])),
        Ret(V("s"))])


PROGRAMS = {
    "string_build": string_build, "string_methods": string_methods, "split_join": split_join,
    "array_index": array_index, "particles": particles, "sort_splice": sort_splice, "construct": construct,
    "nested_members": nested_members, "for_in": for_in, "math": math, "switch": switches,
    "type_tests": type_tests, "closures": closures, "deletes": deletes,
}
