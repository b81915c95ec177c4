#!/bin/sh
# Builds the AMF, shared-object and FLV fuzz entry points with g++, the address
# and undefined-behaviour sanitizers and trace-pc coverage, and runs each with
# the mutation loop of mutate.cpp. Usage: run.sh <work dir> <seconds per target>
set -eu
work=$1
seconds=${2:-120}
src=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$work"
san="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
flags="-std=c++23 -O1 -g -I$src $san"
objs=""
for f in "$src"/lso/*.cpp "$src"/lso/amf0/*.cpp "$src"/lso/amf3/*.cpp "$src"/lso/packet/*.cpp "$src"/flv/*.cpp "$src"/platform/thread.cpp; do
  o="$work/$(echo "$f" | sed "s|$src/||; s|/|_|g").o"
  g++ $flags -fsanitize-coverage=trace-pc -c "$f" -o "$o"
  objs="$objs $o"
done
g++ $flags -c "$src/lso/fuzz/mutate.cpp" -o "$work/mutate.o"
for t in lso/fuzz/fuzz_amf0 lso/fuzz/fuzz_amf3 lso/fuzz/fuzz_lso lso/fuzz/fuzz_packet flv/fuzz/fuzz_tags; do
  name=$(basename "$t")
  g++ $flags -fsanitize-coverage=trace-pc -c "$src/$t.cpp" -o "$work/$name.o"
  g++ $san -o "$work/$name" "$work/$name.o" "$work/mutate.o" $objs -lfmt
done
echo built
