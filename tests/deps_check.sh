#!/bin/sh
# What scripts/install-deps installs for `make package` and for `make test`
# (which builds the package too) is all that dpkg-buildpackage asks for: the
# Build-Depends of debian/control and build-essential, which it checks first.
# dpkg-checkbuilddeps judges each list on a dpkg database that holds only the
# list's packages, as this machine has them installed; so a build dependency
# that a machine with everything installed hides, but a fresh machine lacks,
# is named here.
#   tests/deps_check.sh SOURCE_DIR WORK_DIR
# Exit 77 (skipped) when dpkg-checkbuilddeps or a listed package is missing.
set -eu
src=$1
work=$2

command -v dpkg-checkbuilddeps >/dev/null 2>&1 || { echo "skipped: dpkg-checkbuilddeps is not installed"; exit 77; }

status=0
for target in package test; do
  db="$work/$target"
  rm -rf "$db"
  mkdir -p "$db"
  : > "$db/status"
  for p in $("$src/scripts/install-deps" --list "$target"); do
    dpkg-query -s "$p" > "$db/stanza" 2>/dev/null || { echo "skipped: $p is not installed"; exit 77; }
    { cat "$db/stanza"; echo; } >> "$db/status"
  done
  if dpkg-checkbuilddeps --admindir="$db" "$src/debian/control" > "$db/said" 2>&1; then
    echo "install-deps $target: every build dependency"
  else
    sed "s/^/install-deps $target: /" "$db/said"
    status=1
  fi
done
exit "$status"
