#!/usr/bin/env bash
# Installs what is missing, builds and starts Vespera.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
    echo "run: no display found (DISPLAY / WAYLAND_DISPLAY unset); start Vespera from a desktop session," >&2
    echo "     or see the windows with scripts/screenshots.sh" >&2
    exit 1
fi
exec build/app/Vespera.exe "$@"
