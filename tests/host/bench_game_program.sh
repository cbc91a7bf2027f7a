#!/usr/bin/env bash
# Frames per second of the game program in benchmark mode (test variant with empty dispatch
# tables) next to the machine alone (gbbench), on the same ROM.
#   tests/host/bench_game_program.sh [BUILD_DIR] [ROM] [FRAMES]
set -euo pipefail
build=$(realpath "${1:-build}")
rom=$(realpath "${2:-$(dirname "$0")/../../../shared/testroms/blargg/cpu_instrs/cpu_instrs.gb}")
frames=${3:-3600}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/tools/gbbench" --model cgb --frames "$frames" "$rom" 2>/dev/null | sed 's/^/gbbench: /'
start=$(date +%s.%N)
(cd "$work" && TRAVOK_STATE_DIR="$work" TRAVOK_ROM_PATH="$rom" \
   "$build/tests/host/TAMBRO_testrom" --benchmark --limit-frames "$frames" >/dev/null 2>&1)
end=$(date +%s.%N)
awk -v f="$frames" -v s="$start" -v e="$end" 'BEGIN { printf "TAMBRO --benchmark: frames=%d seconds=%.3f fps=%.1f\n", f, e - s, f / (e - s) }'
