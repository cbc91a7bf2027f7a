#!/bin/sh
# report.sh BUILD_DIR: the projection's figures from a tree configured with
# -DTAMBRO_GAME_PROJECTION=ON and built (see README.md beside this script).
set -eu
b=${1:?usage: report.sh BUILD_DIR}/tests/game/projection
gen=$b/tambro_projection_gen
objs=$b/CMakeFiles/tambro_projection.dir/tambro_projection_gen
instrs=$(grep -c '^[0-9a-f][0-9a-f]:[0-9a-f]* [0-9]' "$gen/manifest.txt")
lines=$(cat "$gen"/code_*.cpp "$gen"/dispatch*.cpp | wc -l)
text=$(size -t "$objs"/*.o | tail -1 | awk '{print $1}')
echo "instructions=$instrs generated_lines=$lines lines_per_instruction=$(echo "$lines $instrs" | awk '{printf "%.1f", $1/$2}')"
echo "object_text_bytes=$text bytes_per_instruction=$(echo "$text $instrs" | awk '{printf "%.0f", $1/$2}')"
# unit_costs.txt: "user+sys peak_kb object" per compile (the last compile of each object counts).
grep 'tambro_projection_gen' "$b/unit_costs.txt" | awk '
  { split($1, t, "+"); cpu[$3] = t[1] + t[2]; mem[$3] = $2 }
  END {
    n = 0; sum = 0; maxc = 0; maxm = 0
    for (o in cpu) {
      n++; sum += cpu[o]
      if (cpu[o] > maxc) { maxc = cpu[o]; maxo = o }
      if (mem[o] > maxm) { maxm = mem[o]; maxmo = o }
    }
    printf "units=%d cpu_seconds_total=%.1f longest_unit_cpu_seconds=%.2f (%s)\n", n, sum, maxc, maxo
    printf "peak_memory_per_unit_mb=%.0f (%s)\n", maxm / 1024, maxmo
  }'
