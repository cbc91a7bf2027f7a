#!/usr/bin/env bash
# romrun and gbbench given something other than a cartridge image: each ends at once with
# status 2 and one line on standard error. A FIFO must not hang them, a link to /dev/zero must
# not be read without end, and a file over 8 MiB is refused before it is read.
# Usage: test_rom_paths.sh ROMRUN GBBENCH
set -uo pipefail
romrun=$1
gbbench=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

mkfifo "$dir/fifo.gb"
mkdir "$dir/folder.gb"
ln -s /dev/zero "$dir/zero.gb"
ln -s /dev/null "$dir/device.gb"
truncate -s $((8 * 1024 * 1024 + 1)) "$dir/oversized.gb"
: >"$dir/empty.gb"
head -c 256 /dev/zero >"$dir/short.gb"

failed=0
for tool in "$romrun" "$gbbench"; do
    for rom in fifo folder zero device oversized empty short; do
        # Ten seconds is only the bound of a hang; a refusal takes milliseconds.
        timeout 10 "$tool" --frames 1 "$dir/$rom.gb" >"$dir/out" 2>"$dir/err"
        status=$?
        lines=$(wc -l <"$dir/err")
        if [ "$status" -ne 2 ] || [ "$lines" -ne 1 ]; then
            echo "FAIL: $(basename "$tool") $rom.gb: status $status, $lines lines on standard error"
            cat "$dir/err"
            failed=$((failed + 1))
        fi
    done
done
total=14
echo "$((total - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
