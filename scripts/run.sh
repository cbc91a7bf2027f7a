#!/usr/bin/env bash
# Installs what is missing, builds the optimised tree and starts the game program through its
# launcher. Arguments are passed to the launcher (--4-3, --16-9, --original, --check, --open-data).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release ${TAMBRO_ROM_SHA256:+-DTAMBRO_ROM_SHA256=$TAMBRO_ROM_SHA256}
cmake --build build -j "$(nproc)"
if [ ! -x build/runtime/main/TAMBRO ]; then
  echo "The game program is not part of this build yet; the launcher and the test tools are in build/." >&2
  exit 1
fi
cp build/runtime/main/TAMBRO build/launcher/
exec build/launcher/Launch "$@"
