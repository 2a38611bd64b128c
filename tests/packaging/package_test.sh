#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of the build into a scratch folder and reads it: it holds the
# program, the data, the desktop entry and the icon, and depends on runtime libraries only.
#   package_test.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1 build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "package_test: $*" >&2
  exit 1
}

# Uncompressed: the test reads the control fields and the file list, not the archive size.
(cd "$build" && "$cpack" -G DEB -B "$scratch" -D CPACK_DEBIAN_COMPRESSION_TYPE=none >/dev/null)
deb=$(ls "$scratch"/quarry_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "package_test: $(basename "$deb"): Depends: $depends"
[[ $depends == *-dev* ]] && fail "depends on a -dev package"
for lib in libsdl2-2.0-0 libbullet libepoxy0 fonts-dejavu-core; do
  [[ $depends == *"$lib"* ]] || fail "does not depend on $lib"
done
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/games/quarry ./usr/share/games/quarry/build.json ./usr/share/games/quarry/scenes/gameplay.json \
  ./usr/share/applications/quarry.desktop ./usr/share/icons/hicolor/48x48/apps/quarry.png; do
  grep -qxF "$f" <<<"$files" || fail "has no $f"
done
