#!/usr/bin/env bash
# The main job: builds the native target and runs the reference host on the
# simulated USB 2.0 receiver: tuned from the plug-in's command line, switched
# to input 2 by DiSEqC, streaming a few seconds into out.ts, then the summary.
# Usage: scripts/demo.sh [seconds]   (default 5)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
seconds=${1:-5}

bash scripts/install-deps.sh
cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/linux -j "$(nproc)" --target zarvelon-host Zarvelon_SourceHelper \
  Zarvelon_TestSource $( [ -d plugins/ttusb20 ] && echo Zarvelon_TTUSB20 )

bin=build/linux/bin
if [ -f "$bin/libZarvelon_TTUSB20.so" ]; then
  # 12380 MHz horizontal, 27500 kSym/s, 10600 MHz LO, 22 kHz tone on, DiSEqC input 2.
  exec "$bin/zarvelon-host" --plugin Zarvelon_TTUSB20 --seconds "$seconds" -o out.ts \
    -- 12380 H 27500 10600 1 2
fi
echo "demo: the USB plug-in is not built; streaming from the test source instead" >&2
exec "$bin/zarvelon-host" --plugin Zarvelon_TestSource --seconds "$seconds" -o out.ts -- rate=8000000
