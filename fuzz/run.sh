#!/bin/sh
# fuzz/run.sh SECONDS: builds the fuzz targets with clang in build-fuzz/ and runs each for SECONDS
# seconds, seeded with the real pages of the repository (those under tests/ and dat/, and the
# corpus of real pages when it is there) and the inputs that once crashed (fuzz/found/). Each
# target's corpus is kept in fuzz/corpus/NAME (or QUILLORA_FUZZ_CORPUS/NAME), outside the build,
# so that each run starts where the last one stopped. Exits non-zero when a target finds a crash;
# the input that crashed is left in build-fuzz/ as crash-*.
set -u
seconds=${1:?usage: fuzz/run.sh SECONDS}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 2
cmake --build "$build" -j1 || exit 2

# The seeds: every page under tests/ and dat/, and the shared corpus (or QUILLORA_CORPUS_DIR).
kept=${QUILLORA_FUZZ_CORPUS:-"$root/fuzz/corpus"}
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
corpus=${QUILLORA_CORPUS_DIR:-"$root/../shared/corpus"}
for dir in "$root/tests" "$root/dat" "$corpus"; do
    [ -d "$dir" ] || continue
    find "$dir" -type f \( -iname '*.htm' -o -iname '*.html' -o -iname '*.css' -o -iname '*.asp' \
        -o -iname '*.xml' -o -iname '*.txt' -o -iname '*.js' \) -size -256k -print0 |
        xargs -0 -r -I{} sh -c 'cp "$1" "$2/$(printf %s "$1" | md5sum | cut -c1-16)"' _ {} "$seeds"
done

status=0
for target in "$build"/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    work="$kept/$name"
    mkdir -p "$work"
    found="$root/fuzz/found/$name"
    [ -d "$found" ] || found=""
    echo "== $name: $seconds s"
    dict=""
    [ -f "$root/fuzz/$name.dict" ] && dict="-dict=$root/fuzz/$name.dict"
    (cd "$build" && "$target" -max_total_time="$seconds" -print_final_stats=1 $dict "$work" "$seeds" ${found:+"$found"}) ||
        { echo "== $name FOUND A CRASH (see $build/crash-*)"; status=1; }
done
exit $status
