#!/usr/bin/env python3
"""Writes Traits.hx: a class declaring 3,000 traits (1,000 int slots, 1,000
string slots and 1,000 getters) under names in no sorted order, and a main
that makes one and keeps it as the clip "holder"'s property "traits"."""
import sys

COUNT = 1000


def name(kind, i):
    # A scrambled prefix, so the declaration order is not the sorted one.
    return "p%04d_%s" % ((i * 7919) % 10000, kind)


lines = ["class Traits {"]
for i in range(COUNT):
    lines.append("    public var %s:Int = %d;" % (name("int", i), i))
    lines.append('    public var %s:String = "text %d";' % (name("str", i), i))
    lines.append("    @:getter(%s) function get_%s():Int return %d;" % (name("get", i), name("get", i), i))
lines += [
    "    public function new() {}",
    "}",
    "",
    "class TraitsMain {",
    "    static function main() {",
    "        var holder = new flash.display.MovieClip();",
    '        holder.name = "holder";',
    "        flash.Lib.current.addChild(holder);",
    '        Reflect.setField(holder, "traits", new Traits());',
    "    }",
    "}",
]
with open(sys.argv[1], "w") as out:
    out.write("\n".join(lines) + "\n")
