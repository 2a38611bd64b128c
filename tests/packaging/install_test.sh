#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix and plays from there, started from /: the
# installed game finds its data beside itself (never in the source tree), and the desktop
# entry's program and icon are installed where desktops look for them.
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail
cmake=$1 build=$2 source=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "install_test: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$scratch/usr" >/dev/null
exe=$scratch/usr/bin/quarry
share=$scratch/usr/share
cd /
export HOME=$scratch/home
unset XDG_DATA_HOME

# No path of the build machine's source tree is compiled in.
if grep -qF "$source/assets" "$exe"; then fail "$exe holds the path $source/assets"; fi

[[ $("$exe" --version) =~ ^quarry\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version: $("$exe" --version)"
"$exe" --help | grep -q '^usage: quarry' || fail "--help prints no usage on standard output"

out=$("$exe" --check-scenes)
[[ $out == "check-scenes: $share/quarry: "*"all good" ]] || fail "--check-scenes: $out"

"$exe" --headless --frames 120 || fail "--headless --frames 120 exited with $?"
[ -s "$HOME/.local/share/quarry/prefs.json" ] || fail "no preference file under \$HOME/.local/share/quarry"

# The desktop entry starts the installed program and names an installed icon.
entry=$share/applications/quarry.desktop
[ -f "$entry" ] || fail "no desktop entry $entry"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$scratch/usr/bin/$program" ] || fail "Exec=$program is not in $scratch/usr/bin"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$share/icons/hicolor/48x48/apps/$icon.png" ] || fail "Icon=$icon has no 48x48 PNG in hicolor"
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon has no scalable SVG"
echo "install_test: $scratch/usr plays from /"
