#!/usr/bin/env bash
# Installs what is missing, builds the optimised tree and starts the game program through its
# launcher. Arguments are passed to the launcher (--4-3, --16-9, --original, --check, --open-data).
#
# Without the expected cartridge digest (TAMBRO_ROM_SHA256 here, or already in build/'s cache) the
# launcher refuses every cartridge, so nothing is installed or built: the script ends at once with
# the launcher's own message and status (4), and, as the launcher does, says nothing under
# --check. Opening the data folder (--open-data) needs no cartridge and goes ahead.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TAMBRO_ROM_SHA256:-}" ] && ! grep -qE '^TAMBRO_ROM_SHA256:STRING=[0-9a-f]{64}$' build/CMakeCache.txt 2>/dev/null &&
   [[ " $* " != *" --open-data "* ]]; then
  if [[ " $* " != *" --check "* ]]; then
    echo "[Launcher] The required QELD ROM is missing or does not match this port. Put the exact ROM at this" \
         "path: $PWD/build/launcher/game.gbc Expected SHA-256: (none: the build setting TAMBRO_ROM_SHA256 is empty)" >&2
  fi
  exit 4
fi
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release ${TAMBRO_ROM_SHA256:+-DTAMBRO_ROM_SHA256=$TAMBRO_ROM_SHA256}
cmake --build build -j "$(nproc)"
if [ ! -x build/runtime/main/TAMBRO ]; then
  echo "The game program is not part of this build yet; the launcher and the test tools are in build/." >&2
  exit 1
fi
cp build/runtime/main/TAMBRO build/launcher/
exec build/launcher/Launch "$@"
