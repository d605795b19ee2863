#!/usr/bin/env bash
# Builds the Debian package build-pkg/quillora_<version>_<arch>.deb (Release, Debian's hardening
# flags, cpack's DEB generator) and checks it with lintian, the desktop entry with
# desktop-file-validate and the AppStream metainfo with appstreamcli. Run as root on Debian 12
# from the repository; installs what it needs. Fails when a validator reports an error.
#   bash tools/package.sh [build folder, default build-pkg]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-pkg}

# What the build needs, and the packaging tools.
bash tools/setup.sh deps dpkg-dev file librsvg2-bin lintian desktop-file-utils appstream

# Debian's compiler and linker flags (hardening, reproducible paths) under the Release ones.
export DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUILLORA_PACKAGE=ON \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/quillora_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/quillora_*.deb)

status=0
echo "== lintian $deb"
lintian --display-info "$deb" || status=1
echo "== desktop-file-validate resources/quillora.desktop"
desktop-file-validate resources/quillora.desktop || status=1
echo "== appstreamcli validate"
appstreamcli validate --no-net "$build"/packaging/*.metainfo.xml || status=1
if ((status)); then
  echo "A validator reported an error." >&2
  exit 1
fi
echo "Built $deb"
