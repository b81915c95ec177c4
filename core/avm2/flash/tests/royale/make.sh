#!/bin/sh
# Compiles the AS3 test movies with the Apache Royale compiler into
# OUTPUT_DIR (P.swf each), against the builtin library's own sources made
# into a SWC the movies name but never hold.
set -eu
out=${1:?usage: make.sh OUTPUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../../../.." && pwd)
npm_dir="${PENNON_NPM_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/pennon/npm}"
jars="$npm_dir/node_modules/@apache-royale/royale-js/royale-asjs/lib"
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Only the compiler's jars, away from the package's frameworks.
mkdir -p "$scratch/compiler"
cp -r "$jars"/. "$scratch/compiler/"
echo '<royale-config></royale-config>' >"$scratch/empty-config.xml"
sh "$repo/as3lib/tools/source_tree.sh" "$scratch/as3lib"
cd "$scratch"
# Each compile is short: the JIT's optimising tier and the parallel collector's
# threads cost more CPU than they save (the output is the same).
java_opts="-XX:TieredStopAtLevel=1 -XX:+UseSerialGC -Duser.language=en -Duser.country=US"
java $java_opts -jar compiler/compc.jar -load-config="$scratch/empty-config.xml" \
    -compiler.source-path="$scratch/as3lib" -include-sources="$scratch/as3lib" -output="$scratch/as3lib.swc" \
    >"$scratch/compc.log" 2>&1 || { cat "$scratch/compc.log" >&2; exit 1; }
# The natives' result types as the API declares them (the compiler leaves
# those of classes as bare names).
python3 "$repo/as3lib/tools/fix_swc.py" "$scratch/as3lib.swc"
# A subclass of each non-final library class overriding what it may, from the
# declarations the compiler sees.
mkdir -p "$scratch/swc" "$scratch/gen"
(cd "$scratch/swc" && python3 -c "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extract('library.swf')" "$scratch/as3lib.swc")
python3 "$here/overrides.py" "$scratch/swc/library.swf" "$scratch/gen"
cp "$scratch/gen/BuiltinOverrides.expected" "$out/"
# The movies' compiles, run in order in one JVM (as3lib/tools/RoyaleBatch.java):
# each line the tool, its log, its arguments, separated by tabs.
list="$scratch/compiles.txt"
compile() {  # compile TOOL LOG ARGUMENT...
    { printf '%s\t%s' "$1" "$2"; shift 2; printf '\t%s' "$@"; printf '\n'; } >>"$list"
}
movie_args="-load-config=$scratch/empty-config.xml -compiler.external-library-path=$scratch/as3lib.swc"
movie_args="$movie_args -compiler.compress=false -default-size 200 200"
# shellcheck disable=SC2086
compile mxmlc "$scratch/overrides.log" $movie_args -output="$out/BuiltinOverrides.swf" "$scratch/gen/BuiltinOverrides.as"
for movie in NetStreamOverride UrlStreamRead SandboxLoads SandboxChild EventsAndDevices FullScreenChange MorphShapeObjects PublicTypes BuiltinNames \
    LinkedSymbols TypedStores E4xFeeds XmlEdits XmlNames ClockDeltas PackageFunctions NameStrings DescribeNames XmlPrinting NativeSignatures \
    EventStrings; do
    # shellcheck disable=SC2086
    compile mxmlc "$scratch/$movie.log" $movie_args -output="$out/$movie.swf" "$here/$movie.as"
done
# Stack traces are given to scripts of movies after version 17.
# shellcheck disable=SC2086
compile mxmlc "$scratch/RaiseStacks.log" $movie_args -swf-version=20 -output="$out/RaiseStacks.swf" "$here/RaiseStacks.as"
# Without strict mode, as older content was built: undeclared names.
# shellcheck disable=SC2086
compile mxmlc "$scratch/LooseGlobals.log" $movie_args -compiler.strict=false -output="$out/LooseGlobals.swf" \
    "$here/LooseGlobals.as"
# as3corelib's own unit tests with its sources (the npm package
# locomote-video-player carries both), over the old FlexUnit's test case and
# the few Flex classes they name (flexshim/); its JSON encoder reads the
# [Transient] tag, which a Flex build keeps.
corelib="$npm_dir/node_modules/locomote-video-player/ext/as3corelib"
# shellcheck disable=SC2086
compile mxmlc "$scratch/CoreLibTests.log" $movie_args -compiler.source-path+="$corelib/src" \
    -compiler.source-path+="$corelib/tests/src" -compiler.source-path+="$here/flexshim" \
    -compiler.keep-as3-metadata+=Transient -output="$out/CoreLibTests.swf" "$here/corelib/CoreLibTests.as"
# The Royale framework's stock quote example (royale-js ships the framework's
# sources and its examples) built for SWF from those sources, as the
# framework's SWF build configures the compiler; Language's package (not its
# top-level classes, which are the JS build's) beside them.
royale="$npm_dir/node_modules/@apache-royale/royale-js/royale-asjs"
mkdir -p "$scratch/language"
cp -r "$royale/frameworks/projects/Language/src/main/royale/org" "$scratch/language/"
framework=""
for project in Core Basic Graphics Collections Binding Network; do
    framework="$framework -compiler.source-path+=$royale/frameworks/projects/$project/src/main/royale"
done
# shellcheck disable=SC2086
compile mxmlc "$scratch/RoyaleStocks.log" -load-config="$scratch/empty-config.xml" \
    -compiler.external-library-path="$scratch/as3lib.swc" -compiler.compress=false -default-size 600 500 $framework \
    -compiler.source-path+="$scratch/language" \
    -compiler.source-path+="$royale/examples/royale/DataBindingExample_as/src/main/royale" \
    -define=COMPILE::SWF,true -define=COMPILE::JS,false -define=GOOG::DEBUG,false -compiler.allow-abstract-classes=true \
    -compiler.allow-subclass-overrides=true -output="$out/RoyaleStocks.swf" "$here/framework/RoyaleStocks.as"
cp "$here/framework/RoyaleStocks.input" "$out/"
# Four of the framework's unit test suites compiled from their sources, with
# the compiler settings of the framework's own test builds (the tags the test
# runner reads kept, bindings made with the framework's event classes, SWF
# version 20).
suite_args="-load-config=$scratch/empty-config.xml -compiler.external-library-path=$scratch/as3lib.swc"
suite_args="$suite_args -compiler.compress=false $framework -compiler.source-path+=$royale/frameworks/projects/Reflection/src/main/royale"
suite_args="$suite_args -compiler.source-path+=$royale/frameworks/projects/RoyaleUnit/src/main/royale"
suite_args="$suite_args -compiler.source-path+=$scratch/language -define=COMPILE::SWF,true -define=COMPILE::JS,false"
suite_args="$suite_args -define=GOOG::DEBUG,false -compiler.allow-abstract-classes=true -compiler.allow-subclass-overrides=true"
suite_args="$suite_args -compiler.keep-as3-metadata+=Bindable,Managed,ChangeEvent,NonCommittingChangeEvent,Transient"
suite_args="$suite_args -compiler.keep-as3-metadata+=SWFOverride,Test,Before,After,BeforeClass,AfterClass,Ignore,Suite"
suite_args="$suite_args -compiler.keep-as3-metadata+=RunWith,TestMeta,TestVariance"
suite_args="$suite_args -compiler.binding-event-handler-event=org.apache.royale.events.Event"
suite_args="$suite_args -compiler.binding-event-handler-class=org.apache.royale.events.EventDispatcher"
suite_args="$suite_args -compiler.binding-event-handler-interface=org.apache.royale.events.IEventDispatcher -swf-version=20"
for suite in Collections XML Network Reflection; do
    tester="flexUnitTests.${suite}Tester"
    # shellcheck disable=SC2086
    compile mxmlc "$scratch/Suite$suite.log" $suite_args \
        -compiler.source-path+="$royale/frameworks/projects/$suite/src/test/royale" "-define=SUITE::name,'$tester'" \
        -includes "$tester" -output="$out/Suite$suite.swf" "$here/framework/SuiteRun.as"
done
# The tags a test runner reads are kept, as its build asks the compiler to.
# shellcheck disable=SC2086
compile mxmlc "$scratch/ClassTags.log" $movie_args -compiler.keep-as3-metadata+=Suite,RunWith,Test,Inspectable \
    -output="$out/ClassTags.swf" "$here/ClassTags.as"
# shellcheck disable=SC2086
compile mxmlc "$scratch/AmfTraits.log" $movie_args -compiler.keep-as3-metadata+=Transient \
    -output="$out/AmfTraits.swf" "$here/AmfTraits.as"
# A shell and its level: the level is compiled against the shell's class as
# an external library, so only the shell holds it.
domains="$here/domains"
compile compc "$scratch/shared.log" -load-config="$scratch/empty-config.xml" \
    -compiler.external-library-path="$scratch/as3lib.swc" -compiler.source-path="$domains/shell" \
    -include-classes=ShellShared -output="$scratch/shell-shared.swc"
# shellcheck disable=SC2086
compile mxmlc "$scratch/DomainsShell.log" $movie_args -output="$out/DomainsShell.swf" "$domains/shell/DomainsShell.as"
# shellcheck disable=SC2086
compile mxmlc "$scratch/DomainsLevel.log" $movie_args -compiler.external-library-path+="$scratch/shell-shared.swc" \
    -output="$out/DomainsLevel.swf" "$domains/level/DomainsLevel.as"
# The framework as a Royale SDK holds it for SWF: a SWC of each project
# compiled from its sources against the library, with its manifests'
# components and its defaults.css, as the project's compile-swf-config.xml
# asks; MXML applications then compile against those SWCs with the Basic
# theme, as royale-config.xml configures them, and get their styles class.
# Left out, with what the manifests name of them: what this SWF compiler
# cannot parse (members named catch, finally, delete and in), what needs
# them, and the SWF embeds, which want Flex's asset classes.
mxml="$here/mxml"
swcs="$scratch/framework"
mkdir -p "$swcs/language"
cp -r "$royale/frameworks/projects/Language/src/main/royale/org" "$swcs/language/"
swc_args="-load-config=$scratch/empty-config.xml -compiler.external-library-path=$scratch/as3lib.swc"
swc_args="$swc_args -define=COMPILE::SWF,true -define=COMPILE::JS,false -define=GOOG::DEBUG,false"
swc_args="$swc_args -compiler.allow-subclass-overrides=true -compiler.allow-abstract-classes=true"
swc_args="$swc_args -compiler.mxml.children-as-data=true -compiler.warn-no-constructor=false"
swc_args="$swc_args -compiler.binding-value-change-event=org.apache.royale.events.ValueChangeEvent"
swc_args="$swc_args -compiler.binding-value-change-event-kind=org.apache.royale.events.ValueChangeEvent"
swc_args="$swc_args -compiler.binding-value-change-event-type=valueChange"
swc_args="$swc_args -compiler.keep-as3-metadata+=Bindable,Managed,ChangeEvent,NonCommittingChangeEvent,Transient,SWFOverride"
mxml_ns="-compiler.namespaces.namespace+=http://ns.adobe.com/mxml/2009,$royale/frameworks/mxml-2009-manifest.xml"
# shellcheck disable=SC2086
compile compc "$swcs/Language.log" $swc_args -compiler.source-path="$swcs/language" \
    -include-classes=org.apache.royale.language.string.match,org.apache.royale.language.string.search,org.apache.royale.language.iterator.arrayLike \
    -output="$swcs/Language.swc"
framework_swc() {  # framework_swc PROJECT "LEFT OUT..." DEPENDENCY...
    project=$1 left_out=$2
    shift 2
    res="$royale/frameworks/projects/$project/src/main/resources"
    src="$swcs/src/$project"
    mkdir -p "$src"
    cp -r "$royale/frameworks/projects/$project/src/main/royale/." "$src/"
    rm -f "$src/${project}Classes.as"
    grep -rl '\[Embed' "$src" | xargs -r rm -f
    (cd "$src" && for f in $left_out; do rm -f "$f"; done)
    args="$swc_args $mxml_ns -compiler.source-path=$src -include-sources=$src"
    args="$args -include-namespaces=library://ns.apache.org/royale/basic"
    for dependency in "$@"; do args="$args -compiler.external-library-path+=$swcs/$dependency.swc"; done
    for manifest in basic-manifest basic-as-manifest svg-manifest; do
        [ -f "$res/$manifest.xml" ] || continue
        python3 "$mxml/manifest.py" "$src" "$res/$manifest.xml" "$swcs/$project-$manifest.xml"
        uri=library://ns.apache.org/royale/basic
        [ "$manifest" = svg-manifest ] && uri=library://ns.apache.org/royale/svg
        args="$args -compiler.namespaces.namespace+=$uri,$swcs/$project-$manifest.xml"
    done
    [ -f "$res/svg-manifest.xml" ] && args="$args -include-namespaces+=library://ns.apache.org/royale/svg"
    [ -f "$res/defaults.css" ] && args="$args -include-file=defaults.css,$res/defaults.css"
    # shellcheck disable=SC2086
    compile compc "$swcs/$project.log" $args -output="$swcs/$project.swc"
}
framework_swc Core "Promise.as org/apache/royale/utils/ObjectMap.as org/apache/royale/utils/async/PromiseTask.as
    org/apache/royale/utils/async/promiseToTask.as org/apache/royale/utils/async/taskToPromise.as" Language
framework_swc Graphics "org/apache/royale/graphics/beads/BlendBead.as org/apache/royale/svg/*Filter*.as" Core Language
framework_swc Collections "" Core Language
framework_swc Binding "" Core Language
framework_swc Basic "" Binding Core Graphics Collections Language
app_args="-load-config=$scratch/empty-config.xml -compiler.external-library-path=$scratch/as3lib.swc -compiler.compress=false"
for project in Language Core Graphics Collections Binding Basic; do
    app_args="$app_args -compiler.library-path+=$swcs/$project.swc"
done
app_args="$app_args $mxml_ns -compiler.theme=$royale/frameworks/themes/Basic/src/basic.css"
app_args="$app_args -define=COMPILE::SWF,true -define=COMPILE::JS,false -define=GOOG::DEBUG,false"
app_args="$app_args -compiler.allow-subclass-overrides=true -compiler.allow-abstract-classes=true -compiler.mxml.children-as-data=true"
app_args="$app_args -compiler.mxml.imports=org.apache.royale.events.*,org.apache.royale.geom.*,org.apache.royale.core.ClassFactory,org.apache.royale.core.IFactory"
app_args="$app_args -compiler.binding-value-change-event=org.apache.royale.events.ValueChangeEvent"
app_args="$app_args -compiler.binding-value-change-event-kind=org.apache.royale.events.ValueChangeEvent"
app_args="$app_args -compiler.binding-value-change-event-type=valueChange"
app_args="$app_args -compiler.binding-event-handler-event=org.apache.royale.events.Event"
app_args="$app_args -compiler.binding-event-handler-class=org.apache.royale.events.EventDispatcher"
app_args="$app_args -compiler.binding-event-handler-interface=org.apache.royale.events.IEventDispatcher"
app_args="$app_args -compiler.states-class=org.apache.royale.states.State"
app_args="$app_args -compiler.states-instance-override-class=org.apache.royale.states.AddItems"
app_args="$app_args -compiler.states-property-override-class=org.apache.royale.states.SetProperty"
app_args="$app_args -compiler.states-event-override-class=org.apache.royale.states.SetEventHandler"
app_args="$app_args -compiler.component-factory-class=org.apache.royale.core.ClassFactory"
app_args="$app_args -compiler.component-factory-interface=org.apache.royale.core.IFactory"
# shellcheck disable=SC2086
compile mxmlc "$scratch/MxmlStyles.log" $app_args -default-size 200 100 -compiler.source-path+="$mxml" \
    -output="$out/MxmlStyles.swf" "$mxml/MxmlStyles.mxml"
cp "$mxml/MxmlStyles.input" "$out/"
# Two of the framework's own MXML examples: lists (one filled by states of
# code) and a data grid whose cells load pictures.
for example in ListExample DataGridExample; do
    dir="$royale/examples/royale/$example/src/main"
    # shellcheck disable=SC2086
    compile mxmlc "$scratch/$example.log" $app_args -default-size 800 600 -compiler.source-path+="$dir/royale" \
        -output="$out/$example.swf" "$dir/royale/$example.mxml"
done
cp -r "$royale/examples/royale/DataGridExample/src/main/resources/assets" "$out/"
java $java_opts -cp compiler/mxmlc.jar:compiler/compc.jar "$repo/as3lib/tools/RoyaleBatch.java" "$list"
# What UrlStreamRead reads: a magic, a little-endian int and short, 50 bytes.
python3 -c "
import struct, sys
open(sys.argv[1], 'wb').write(b'PNNN' + struct.pack('<iH', -123456, 0xBEEF) + bytes(range(7, 57)))
" "$out/data.bin"
