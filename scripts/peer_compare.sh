#!/usr/bin/env bash
# Speed figures, printed and never judged: the interpreter's frames per second (gbbench --mode
# interp) against a peer emulator library from Debian (libmgba-dev, a test-time tool that
# nothing of the project links) on cpu_instrs.gb and cgb-acid2.gbc in CGB mode, and the
# translated benchmark image against the interpreter, in normal and in double speed. Runs
# alternate so that both sides see the same load; each figure is the median of the runs, by
# wall-clock time (what the programs print) and by the processor time they used (steadier on a
# machine that others load too). Last, the whole game on its synthetic cartridge (whole_bench):
# translated, interpreted and the peer over the same frames from power-on, and translated against
# interpreted over the input script, per part of the road, by processor time (--cpu pins that
# comparison to one processor).
#   scripts/peer_compare.sh [--runs N] [--frames N] [--build DIR] [--cpu N]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
runs=5
frames=3600
build="$root/build"
cpu=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --frames) frames="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --cpu) cpu="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--frames N] [--build DIR] [--cpu N]" >&2; exit 2 ;;
  esac
done
roms="${GB_TESTROM_DIR:-$root/../shared/testroms}"

if [ ! -f /usr/include/mgba/core/core.h ]; then
  echo "Installing the peer library (libmgba-dev) for this comparison"
  apt-get install -y -qq libmgba-dev >/dev/null
fi
for tool in "$build/tests/tools/gbbench" "$build/tests/game/gbbench_translated" \
            "$build/tests/game/whole/whole_bench"; do
  [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 1; }
done
peer="$build/peer_bench"
cc -O2 -o "$peer" "$root/tests/tools/peer_bench.c" -lmgba

# One run: "wall_fps cpu_fps".
timing=$(mktemp)
trap 'rm -f "$timing"' EXIT
fps() {
  local wall
  wall=$(/usr/bin/time -f "%U %S" -o "$timing" "$@" 2>/dev/null | sed -n 's/.*fps=\([0-9.]*\).*/\1/p')
  awk -v w="$wall" -v f="$frames" '{s = $1 + $2; print w, (s > 0 ? f / s : 0)}' "$timing"
}
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

# compare NAME CMD_A -- CMD_B: alternating runs, medians and their ratio.
compare() {
  local name="$1"; shift
  local a=() b=() ca=() cb=() cmd_a=() cmd_b=() seen=0 r
  for arg in "$@"; do
    if [ "$arg" = "--" ]; then seen=1; continue; fi
    if [ $seen = 0 ]; then cmd_a+=("$arg"); else cmd_b+=("$arg"); fi
  done
  for _ in $(seq "$runs"); do
    read -r -a r <<< "$(fps "${cmd_a[@]}")"; a+=("${r[0]}"); ca+=("${r[1]}")
    read -r -a r <<< "$(fps "${cmd_b[@]}")"; b+=("${r[0]}"); cb+=("${r[1]}")
  done
  local ma mb mca mcb
  ma=$(median "${a[@]}"); mb=$(median "${b[@]}")
  mca=$(median "${ca[@]}"); mcb=$(median "${cb[@]}")
  printf '%-34s wall %9.1f vs %9.1f fps  ratio %.2f | cpu %9.1f vs %9.1f fps  ratio %.2f  (medians of %d)\n' \
    "$name" "$ma" "$mb" "$(awk -v a="$ma" -v b="$mb" 'BEGIN {print a / b}')" \
    "$mca" "$mcb" "$(awk -v a="$mca" -v b="$mcb" 'BEGIN {print a / b}')" "$runs"
}

for rom in blargg/cpu_instrs/cpu_instrs.gb acid2/cgb-acid2.gbc; do
  if [ ! -f "$roms/$rom" ]; then
    echo "skipped $rom: not in $roms"
    continue
  fi
  compare "interp vs peer: $(basename "$rom")" \
    "$build/tests/tools/gbbench" --model cgb --frames "$frames" --mode interp "$roms/$rom" -- \
    "$peer" --model cgb --frames "$frames" "$roms/$rom"
done
compare "translated vs interp: bench.gb" \
  "$build/tests/game/gbbench_translated" --frames "$frames" --mode translated "$build/tests/game/bench.gb" -- \
  "$build/tests/game/gbbench_translated" --frames "$frames" --mode interp "$build/tests/game/bench.gb"
compare "translated vs interp: bench.gb, 2x" \
  "$build/tests/game/gbbench_translated" --frames "$frames" --mode translated --double-speed "$build/tests/game/bench.gb" -- \
  "$build/tests/game/gbbench_translated" --frames "$frames" --mode interp --double-speed "$build/tests/game/bench.gb"
"$build/tests/game/whole/whole_bench" --runs "$runs" --peer "$peer" ${cpu:+--cpu "$cpu"}
