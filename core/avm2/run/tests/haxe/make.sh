#!/bin/sh
# Compiles the test programs into OUTPUT_DIR: each as a movie (P.swf), and
# the portable ones run by haxe's interpreter for the expected text
# (P.expected), or node running the JavaScript build where numbers are
# printed (haxe's interpreter prints floats its own way) and for Vectors
# (the interpreter cannot sort them). StackOverflow and
# Timeout only make sense in the movie.
set -eu
out=${1:?usage: make.sh OUTPUT_DIR [full|sanitized]}
# "sanitized": the longest programs are compiled with fewer rounds (both the
# movie and the JavaScript build that gives the expected text) and fewer
# generated RegExp cases (the first ones of the same sequence).
rounds=""
regexp_cases=2620
if [ "${2:-full}" = sanitized ]; then
    rounds="-D sanitized"
    regexp_cases=600
fi
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
# Generated sources (the RegExp cases) go beside the programs.
mkdir -p "$out/gen"
python3 "$here/regexp_cases.py" "$out/gen/RegExpCases.hx" $regexp_cases
common="-cp $here -cp $out/gen -swf-version 10 -D dontWaitStage -D no-swf-compress"
for prog in Ints Classes Closures Exceptions Generics Maps Bytes Memory CallSites Compares LocalOps InlineRecords DynamicCalls CollectWithin; do
    haxe $common -main $prog -swf "$out/$prog.swf"
    haxe -cp "$here" -main $prog --interp > "$out/$prog.expected"
done
# Methods: haxe's interpreter makes a new closure value at each read of a
# method (so two reads are never ==), where AS3 and haxe's JavaScript keep one
# closure per object and method; node gives the expected text. ShortLived's
# 2 GB of strings took the interpreter 5.5 s, node a tenth of a second.
cp "$here/regexp_differences.txt" "$out/"
for prog in Floats Strings Arrays Vectors Methods Library Reflection RegExps Jsons Uris DatesUtc ShortLived; do
    haxe $common $rounds -main $prog -swf "$out/$prog.swf"
    haxe -cp "$here" -cp "$out/gen" $rounds -main $prog -js "$out/$prog.js"
    node "$out/$prog.js" > "$out/$prog.expected"
done
# Dates in a zone with daylight saving; the test sets the same zone.
haxe $common -main Dates -swf "$out/Dates.swf"
haxe -cp "$here" -main Dates -js "$out/Dates.js"
TZ=America/New_York node "$out/Dates.js" > "$out/Dates.expected"
# Local time by the two zone rules: a model of them gives the expected text
# in each of three zones.
haxe $common -main DatesLocal -swf "$out/DatesLocal.swf"
for zone in America/New_York Asia/Kolkata Australia/Lord_Howe; do
    python3 "$here/local_model.py" "$zone" > "$out/DatesLocal.${zone#*/}.expected"
done
# Event dispatch: node's EventTarget gives the target-phase lines.
haxe $common -main Events -swf "$out/Events.swf"
node "$here/events.js" > "$out/Events.node"
# E4X: rhino running the same operations gives the expected text; the cycle
# program's lines are in the test (rhino has no cycle test on list items).
haxe $common -main E4x -swf "$out/E4x.swf"
rhino -f "$here/e4x.js" > "$out/E4x.expected"
haxe $common -main E4xCycle -swf "$out/E4xCycle.swf"
# The further E4X methods: rhino gives the lines it agrees on, and its own
# lines for the cases where it differs.
haxe $common -main E4xMore -swf "$out/E4xMore.swf"
rhino -f "$here/e4x_more.js" > "$out/E4xMore.expected"
rhino -f "$here/e4x_more_rhino.js" > "$out/E4xMore.rhino"
# Inserted values by the movie's SWF version (haxe's 11.8 writes SWF 21).
for v in 9 10 11.8; do
    haxe -cp $here -swf-version $v -D dontWaitStage -D no-swf-compress -main E4xVersions -swf "$out/E4xVersions$v.swf"
done
haxe $common -main E4xNotify -swf "$out/E4xNotify.swf"
haxe $common -main E4xEquality -swf "$out/E4xEquality.swf"
haxe $common -main E4xMutation -swf "$out/E4xMutation.swf"
haxe $common -main E4xLists -swf "$out/E4xLists.swf"
haxe $common -main E4xNames -swf "$out/E4xNames.swf"
for prog in StackOverflow DeepCalls Timeout TimeoutDeep TimeoutSort DateTexts DateRoundTrip Amf AmfGraphs Faults NativeArgs Growth LongString Proxies RegExpRules ShortLivedVectors StringBufGrowth; do
    haxe $common -main $prog -swf "$out/$prog.swf"
done
# The byte array's compare-and-swap members need a later player version.
haxe -cp $here -swf-version 11.4 -D dontWaitStage -D no-swf-compress -main DomainApi -swf "$out/DomainApi.swf"
haxe -cp $here -swf-version 11.4 -D dontWaitStage -D no-swf-compress -main ByteArrays -swf "$out/ByteArrays.swf"
# Sorts by comparators of every shape, direct and wrapped; haxe's catch of
# a thrown value reads a stack trace, which movies get after version 17.
haxe -cp $here -swf-version 11.8 -D dontWaitStage -D no-swf-compress -main SortComparators -swf "$out/SortComparators.swf"
haxe -cp "$here" -main SortComparators -js "$out/SortComparators.js"
node "$out/SortComparators.js" > "$out/SortComparators.expected"
# Stack traces are given to movies after version 17.
haxe -cp $here -swf-version 11.8 -D dontWaitStage -D no-swf-compress -main StackTrace -swf "$out/StackTrace.swf"
# A node shared by two parents, by SWF version (haxe's 11.7 writes SWF 20).
for v in 10 11.7 11.8; do
    haxe -cp $here -swf-version $v -D dontWaitStage -D no-swf-compress -main E4xShared -swf "$out/E4xShared$v.swf"
done
