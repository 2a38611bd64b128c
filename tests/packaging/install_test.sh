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
exe=$scratch/usr/games/quarry
share=$scratch/usr/share
cd /
export HOME=$scratch/home
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_STATE_HOME XDG_CACHE_HOME XDG_PICTURES_DIR

# No path of the build machine's source tree is compiled in.
if grep -qF "$source/assets" "$exe"; then fail "$exe holds the path $source/assets"; fi

version=$("$exe" --version)
[[ $(head -n 1 <<<"$version") =~ ^quarry\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version: $version"
[[ $(sed -n 2p <<<"$version") == *"The Quarry developers"*"MIT licence"*"CC BY 4.0"* ]] ||
  fail "--version names no licence: $version"
"$exe" --help | grep -q '^usage: quarry' || fail "--help prints no usage on standard output"

out=$("$exe" --check-scenes)
[[ $out == "check-scenes: $share/games/quarry: "*"all good" ]] || fail "--check-scenes: $out"

# The settings of an earlier version (beside the progress) move to the configuration
# folder on the first start, in one line, with nothing lost.
mkdir -p "$HOME/.local/share/quarry"
echo '{"quarryPrefs": 1, "values": {"quality": {"int": 1}}}' >"$HOME/.local/share/quarry/settings.json"
err=$("$exe" --headless --frames 120 2>&1 >/dev/null) || fail "--headless --frames 120 exited with $?"
[ -s "$HOME/.local/share/quarry/prefs.json" ] || fail "no preference file under \$HOME/.local/share/quarry"
tr -d ' \n' <"$HOME/.config/quarry/settings.json" | grep -q '"quality":{"int":1}' || fail "the old settings were not moved to ~/.config/quarry"
[ ! -e "$HOME/.local/share/quarry/settings.json" ] || fail "the old settings file is still in the data folder"
[ "$(grep -c 'settings: moved' <<<"$err")" = 1 ] || fail "the move was not told in one line: $err"
err=$("$exe" --headless --frames 10 2>&1 >/dev/null)
[[ $err != *"settings: moved"* ]] || fail "the settings were moved twice: $err"
[ -z "$err" ] || fail "the second start complained: $err"

# A window run keeps its log in the state folder.
if command -v xvfb-run >/dev/null; then
  # (Under the sanitizers the display stack's own allocations, kept to the end, are not ours.)
  ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --frames 5 --screenshot "$scratch/shot.png" ||
    fail "the window run exited with $?"
  head -n 1 "$HOME/.local/state/quarry/quarry.log" | grep -q '^quarry [0-9.]*, a window run started' ||
    fail "no log file in ~/.local/state/quarry"
fi

# The desktop entry starts the installed program and names an installed icon.
entry=$share/applications/quarry.desktop
[ -f "$entry" ] || fail "no desktop entry $entry"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$scratch/usr/games/$program" ] || fail "Exec=$program is not in $scratch/usr/games"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$share/icons/hicolor/48x48/apps/$icon.png" ] || fail "Icon=$icon has no 48x48 PNG in hicolor"
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon has no scalable SVG"

# The software centres' entry names the desktop entry and passes the validator.
metainfo=$share/metainfo/com.quarrygames.quarry.metainfo.xml
[ -f "$metainfo" ] || fail "no AppStream file $metainfo"
grep -qF "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
  fail "$metainfo does not launch $(basename "$entry")"
if command -v appstreamcli >/dev/null; then appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null ||
  fail "appstreamcli validate: $(appstreamcli validate --no-net --pedantic "$metainfo")"; fi

# Each screenshot it lists is one of packaging/screenshots, at the size it says (the files
# that the listed addresses serve).
while read -r width height name; do
  shot=$source/packaging/screenshots/$name
  [ -f "$shot" ] || fail "$metainfo lists $name, which packaging/screenshots lacks"
  size=$(od -An -tu1 -j16 -N8 "$shot" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$size" = "$width $height" ] || fail "$name is $size, not the $width $height the metainfo says"
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/<]*\)</image>.*|\1 \2 \3|p' "$metainfo")
[ "$(grep -c '<image type="source"' "$metainfo")" -ge 1 ] || fail "$metainfo lists no screenshot"

# The manual page and the changelog gzipped, the copyright file machine-readable.
zcat "$share/man/man6/quarry.6.gz" | grep -q '^\.TH QUARRY 6' || fail "no quarry.6.gz manual page"
zcat "$share/doc/quarry/changelog.gz" | head -n 1 | grep -q "^quarry ($(head -n 1 <<<"$version" | cut -d' ' -f2))" ||
  fail "the changelog's first entry is not version $(head -n 1 <<<"$version")"
head -n 1 "$share/doc/quarry/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
echo "install_test: $scratch/usr plays from /"
