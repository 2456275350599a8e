#!/usr/bin/env bash
# Starts the reference master on loopback and the display beside it. Without a screen the
# display renders offscreen, writes a screenshot, prints its path and exits.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
sim="$build/tarvi_master_sim/tarvi-master-sim"
app="$build/tarvi_kds/tarvi-kds"

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d) && chmod 700 "$XDG_RUNTIME_DIR" && export XDG_RUNTIME_DIR
fi

port=${TARVI_SIM_PORT:-8089}
"$sim" --bind 127.0.0.1 --port "$port" > "$build/master-sim.log" 2>&1 &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  grep -q listening "$build/master-sim.log" 2>/dev/null && break
  kill -0 $sim_pid 2>/dev/null || { echo "reference master failed to start:"; cat "$build/master-sim.log"; break; }
  sleep 0.1
done
[ -s "$build/master-sim.log" ] && head -1 "$build/master-sim.log"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  shot="$root/$build/screenshots/run.png"
  echo "No screen: rendering offscreen."
  QT_QPA_PLATFORM=offscreen "$app" --screenshot "$shot" --after 1.5
else
  "$app"
fi
