#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the app and the tests need.
# Idempotent and quick when everything is already there. As root it installs
# what is missing; otherwise it prints the one command to run.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build ccache make
  # fuzzing and sanitizers (clang 14 with libFuzzer and its runtimes)
  clang-14 libclang-rt-14-dev
  # Qt 6.4 and QCoro
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-websockets-dev qt6-multimedia-dev qt6-qpa-plugins
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qttest qml6-module-qtmultimedia
  qcoro-qt6-dev
  # JSON, benchmarks, icons
  libboost-json1.81-dev libbenchmark-dev fonts-material-design-icons-iconfont
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run:" >&2
  echo "sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
