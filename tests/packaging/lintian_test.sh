#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of the build (compressed, as shipped) and holds it to the
# distribution's policy: lintian reports no error and no warning (its informational and
# pedantic notes are printed), and the packaged program carries the hardening of
# dpkg-buildflags (PIE, stack protector, fortified calls, RELRO, BIND_NOW) by
# hardening-check. Skipped (77) where lintian is not installed; a few seconds where it is.
#   lintian_test.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1 build=$2
command -v lintian >/dev/null || { echo "lintian_test: lintian is not installed (apt-get install lintian)"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "lintian_test: $*" >&2
  exit 1
}

(cd "$build" && "$cpack" -G DEB -B "$scratch" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >/dev/null 2>&1) ||
  fail "cpack could not build the package"
deb=$(ls "$scratch"/quarry_*.deb)
# Run as root here and there: lintian says so on standard error, which is not a finding.
lintian --fail-on error,warning --display-info --pedantic "$deb" 2>/dev/null ||
  fail "lintian found errors or warnings in $(basename "$deb") (above)"

if command -v hardening-check >/dev/null; then
  dpkg-deb -x "$deb" "$scratch/root"
  # Control-flow protection is not among the distribution's flags: its C start files lack
  # the markers, so no program of it passes that check.
  hardening-check --nocfprotection "$scratch/root/usr/games/quarry" ||
    fail "the packaged program lacks some of the hardening (above)"
fi
echo "lintian_test: $(basename "$deb"): no error and no warning"
