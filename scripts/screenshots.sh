#!/usr/bin/env bash
# Renders every window to PNG files in docs/screenshots (offscreen, no display
# needed), on a throw-away machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
QT_QPA_PLATFORM=offscreen build/tests/app/vespera_shots "${1:-docs/screenshots}"
