#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A short, bounded run of every fuzz target (in parallel, about a minute in
# all), so a regression that the fuzzers reach fails the test command. Each
# run starts from the seeds and the kept findings; new inputs go to a
# scratch corpus, never into the repository.
#   FUZZ_SECONDS=60 FUZZ_SEED=0 NORVANE_FUZZ_BUILD=build-fuzz-short scripts/checks/20-fuzz-short.sh
# A developer's run mutates from a new random seed each time (FUZZ_SEED=0),
# to find what nobody has found yet. CI's run takes one fixed seed, which
# keeps its first inputs alike; later ones still differ between machines
# (the coverage a run sees depends on its paths and timing), so a failure
# there is repeated here from the input it prints, by the target's
# replay binary or `fuzz_TARGET FILE`.
source "$(dirname "$0")/../lib.sh"
cd "$ROOT"

SECONDS_EACH="${FUZZ_SECONDS:-60}"
SEED="${FUZZ_SEED:-$([ "${CI:-}" = "true" ] && echo 1 || echo 0)}"
BUILD="${NORVANE_FUZZ_BUILD:-build-fuzz-short}"
CXX_FUZZ="$(command -v clang++-14)"

CXX="$CXX_FUZZ" cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVANE_BUILD_FUZZ=ON \
    -DNORVANE_BUILD_UI=OFF -DNORVANE_BUILD_TESTS=OFF >/dev/null

targets=()
for src in fuzz/*_fuzzer.cpp; do
    name="$(basename "$src" _fuzzer.cpp)"
    targets+=("$name")
done
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]/#/fuzz_}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
    seeds=(fuzz/corpus/"$t")
    [ -d fuzz/regressions/"$t" ] && seeds+=(fuzz/regressions/"$t")
    case "$t" in load | save) seeds+=(tests/fixtures) ;; esac
    dict=fuzz/iptc.dict
    [ -f fuzz/"$t".dict ] && dict=fuzz/"$t".dict
    "$BUILD/bin/fuzz_$t" -max_total_time="$SECONDS_EACH" -seed="$SEED" -timeout=10 -print_final_stats=1 \
        -dict="$dict" -artifact_prefix="$work/$t/artifacts/" \
        "$work/$t/corpus" "${seeds[@]}" >"$work/$t/log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    t="${targets[$i]}"
    if wait "${pids[$i]}"; then
        runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t/log")"
        echo "fuzz_$t: ${runs:-?} runs, no failure"
    else
        failed=1
        echo "fuzz_$t FAILED; the end of its log:"
        tail -n 60 "$work/$t/log"
        for a in "$work/$t/artifacts"/*; do
            [ -e "$a" ] || continue
            echo "input kept as $a (base64):"
            base64 -w0 "$a"
            echo
        done
    fi
done
exit "$failed"
