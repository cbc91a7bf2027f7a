#!/usr/bin/env bash
# Checks that the source tree keeps the layers apart, each including only those below it. The
# machine runtime (runtime/) includes no SDL and nothing of the layers above it; the game code
# (game/) nothing of the host, the diagnostics, the front end or the game program; the host
# nothing of the front end, the diagnostics or the game program; the diagnostics nothing of the
# front end or the game program; the front end nothing of the game program. The game program
# (app/) is the top layer and may include every other; no layer includes it. The launcher is a
# program of its own: of the project it includes only the SHA-256 of the runtime. No production
# file holds a weak symbol or an __has_include test, and only the table in runtime/gb_env.cpp
# reads the environment. The tests, which reach every layer, are not checked. Prints one line per
# breach; status 1 when there is one.
# Usage: scripts/check-layout.sh [SOURCE_DIR]
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2

status=0
breach() {
    echo "$1"
    status=1
}

sources() { # the C++ files under the given folders
    find "$@" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort
}

# Lines of the files that include a header whose path matches the pattern.
includes_matching() {
    local pattern=$1
    shift
    [ $# -eq 0 ] && return 0
    grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"](${pattern})" "$@"
}

mapfile -t runtime_files < <(sources runtime)
mapfile -t game_files < <(sources game)
mapfile -t host_files < <(sources host)
mapfile -t diagnostics_files < <(sources diagnostics)
mapfile -t frontend_files < <(sources frontend)
mapfile -t launcher_files < <(sources launcher)
mapfile -t program_files < <(sources runtime host diagnostics frontend game/support app launcher)

while IFS= read -r line; do
    breach "runtime includes a layer above it or SDL: $line"
done < <(includes_matching 'SDL|host/|diagnostics/|frontend/|game/|app/|launcher/' "${runtime_files[@]}")

while IFS= read -r line; do
    breach "game code includes a layer above it or SDL: $line"
done < <(includes_matching 'SDL|host/|diagnostics/|frontend/|app/|launcher/' "${game_files[@]}")

while IFS= read -r line; do
    breach "host includes a layer above it: $line"
done < <(includes_matching 'frontend/|diagnostics/|app/|launcher/' "${host_files[@]}")

while IFS= read -r line; do
    breach "diagnostics include a layer above them: $line"
done < <(includes_matching 'frontend/|app/|launcher/' "${diagnostics_files[@]}")

while IFS= read -r line; do
    breach "front end includes the game program: $line"
done < <(includes_matching 'app/|launcher/' "${frontend_files[@]}")

while IFS= read -r line; do
    breach "launcher includes a layer of the game program: $line"
done < <(includes_matching 'runtime/|game/|host/|diagnostics/|frontend/|app/' "${launcher_files[@]}" |
         grep -v '"runtime/gb_sha256.h"')

while IFS= read -r line; do
    breach "weak symbol or __has_include in production code: $line"
done < <([ ${#program_files[@]} -gt 0 ] && grep -HnE '__attribute__[[:space:]]*\(\([[:space:]]*weak|#[[:space:]]*pragma[[:space:]]+weak|__has_include' "${program_files[@]}")

# The launcher is a program of its own with its own environment; the game program reads its
# variables through the one table.
while IFS= read -r line; do
    breach "environment read outside runtime/gb_env.cpp: $line"
done < <(printf '%s\n' "${program_files[@]}" | grep -v '^launcher/' | grep -vx 'runtime/gb_env.cpp' |
         xargs grep -HnE '\b(secure_)?getenv[[:space:]]*\(|SDL_getenv[[:space:]]*\(' 2>/dev/null)

[ $status -eq 0 ] && echo "layout: the layers are kept apart"
exit $status
