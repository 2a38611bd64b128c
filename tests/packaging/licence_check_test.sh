#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/check-licence on a small tree: it names exactly the source files without their
# SPDX line (data files need none), and --fix adds the line in each language's comment,
# after a "#!" line, keeping the file's mode.
#   licence_check_test.sh SOURCE_DIR
set -euo pipefail
check=$1/scripts/check-licence
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() {
  echo "licence_check_test: $*" >&2
  exit 1
}

cd "$tree"
mkdir -p src/compat/web assets/scenes tools
printf '// SPDX-License-Identifier: MIT\nint a;\n' >src/a.cpp
printf '#pragma once\n' >src/b.h
printf '#!/bin/sh\necho run\n' >tools/run && chmod +x tools/run
printf '#pragma once\n' >src/compat/web/thread
printf 'cmake_minimum_required(VERSION 3.25)\n' >CMakeLists.txt
printf '<!doctype html>\n<p>\n' >page.html
printf '{}\n' >assets/scenes/menu.json
printf 'notes\n' >notes.txt

if out=$("$check" "$tree"); then fail "passed a tree with unlicensed files: $out"; fi
listed=$(sed -n 's/^  //p' <<<"$out" | sort | tr '\n' ' ')
[ "$listed" = "CMakeLists.txt page.html src/b.h src/compat/web/thread tools/run " ] ||
  fail "listed: $listed"

"$check" --fix "$tree" >/dev/null
"$check" "$tree" >/dev/null || fail "still unlicensed after --fix: $("$check" "$tree")"
[ "$(head -n 2 tools/run)" = $'#!/bin/sh\n# SPDX-License-Identifier: MIT' ] || fail "tools/run: $(head -n 2 tools/run)"
[ -x tools/run ] || fail "--fix dropped tools/run's executable bit"
[ "$(head -n 1 src/b.h)" = "// SPDX-License-Identifier: MIT" ] || fail "src/b.h: $(head -n 1 src/b.h)"
[ "$(head -n 2 page.html)" = $'<!doctype html>\n<!-- SPDX-License-Identifier: MIT -->' ] || fail "page.html"
[ "$(cat assets/scenes/menu.json)" = "{}" ] || fail "--fix touched a data file"
echo "licence_check_test: the check names the unlicensed files and --fix mends them"
