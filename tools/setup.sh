#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine, run as root from the repository.
#   tools/setup.sh run   install what is needed, build in Release and start the editor
#   tools/setup.sh test  install, build with ASan + UBSan and run every test headless, then each
#                        fuzz target for a short while (fuzz/run.sh)
#   tools/setup.sh deps [PACKAGE...]  install what the build needs and the packages named, nothing
#                                     else (tools/package.sh uses it)
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libqscintilla2-qt6-dev qt6-webengine-dev qt6-svg-dev libpcre2-dev libtidy-dev
  qt6-translations-l10n fonts-noto-cjk fonts-arphic-ukai
  xvfb xdotool x11-utils python3 python3-xlib
)

# The packages above and any named as arguments, those missing only.
install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

jobs=$(nproc)
case "${1:-}" in
run)
  install_packages
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  cmake --build build -j"$jobs"
  if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display found: starting the editor on a virtual X display (Xvfb :99)."
    Xvfb :99 -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null' EXIT
    export DISPLAY=:99
    sleep 1
  fi
  ./build/src/app/quillora
  ;;
test)
  install_packages
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORA_SANITIZE=ON
  cmake --build build-test -j"$jobs"
  ctest --test-dir build-test --output-on-failure
  # The fuzz build: clang, libFuzzer, the sanitizer runtimes it links and the symbolizer that
  # names the lines of a crash (none of them among clang's dependencies when recommends are left out).
  install_packages clang libfuzzer-14-dev libclang-rt-14-dev llvm
  bash fuzz/run.sh 20
  ;;
deps)
  shift
  install_packages "$@"
  ;;
*)
  echo "usage: $0 run|test|deps" >&2
  exit 2
  ;;
esac
