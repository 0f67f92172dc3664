#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks and runs them: Norvane's load, save and block
# building beside exiv2, libiptcdata and the cost of the file I/O itself,
# in one process; then the whole-process comparison of norvane-iptc with
# exiv2 and iptc, and the large photos (bench/large_photos.sh: the IPTC
# behind 10 MB of segments, saves up to 1 GB, peak memory; LARGE=0 leaves
# them out, they take some minutes and about 4 GB of disk and of tmpfs).
# Extra arguments go to the in-process benchmark (for
# example --benchmark_filter=load/). BUILD_DIR picks the build (default
# build, as the test command configures it).
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

install_packages scripts/packages/*.txt
dir="${BUILD_DIR:-build}"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j "$JOBS" --target norvane-bench norvane-iptc norvane-save-floor

work="$(mktemp -d "${TMPDIR:-/tmp}/norvane-bench-XXXXXX")"
shm=""
trap 'rm -rf "$work" ${shm:+"$shm"}' EXIT
# Repetitions taken in random order, and their medians: the machine's
# speed drifts less between the rivals than it does over the whole run.
flags=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
    --benchmark_report_aggregates_only=true)

echo "== In one process, files on $(df -P "$work" | awk 'NR == 2 { print $1 }')"
"$dir/bin/norvane-bench" --dir="$work" "${flags[@]}" "$@"

if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    # The same saves where a sync costs nothing: what the save's own work
    # costs beside exiv2's, which does not sync.
    shm="$(mktemp -d /dev/shm/norvane-bench-XXXXXX)"
    echo "== Saves in memory (tmpfs, where fsync is free)"
    "$dir/bin/norvane-bench" --dir="$shm" "${flags[@]}" --benchmark_filter='^save/' "$@"
fi

echo "== Whole processes"
bench/whole_process.sh "$dir/bin"

if [ "${LARGE:-1}" != 0 ]; then
    echo "== Large photos"
    bench/large_photos.sh "$dir/bin"
fi
