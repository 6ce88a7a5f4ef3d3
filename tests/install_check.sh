#!/bin/sh
# `make install` and `make uninstall` of this build into a scratch prefix:
# the install puts the program, its manual, its completion and its docs in
# place, the uninstall takes every file away again and the folder only they
# were in, and leaves the folders the prefix had (bin, share/man …).
#   tests/install_check.sh BUILD_DIR SCRATCH_PREFIX
set -eu
build=$1
prefix=$2

fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$prefix"
mkdir -p "$prefix/bin"
touch "$prefix/bin/other-program"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/vantrel share/man/man1/vantrel.1.gz share/bash-completion/completions/vantrel \
            share/doc/vantrel/copyright share/doc/vantrel/changelog.gz; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done

cmake --build "$build" --target uninstall >/dev/null
left=$(cd "$prefix" && find . -type f ! -name other-program | sort)
[ -z "$left" ] || fail "left behind: $left"
[ ! -e "$prefix/share/doc/vantrel" ] || fail "share/doc/vantrel left behind"
[ -f "$prefix/bin/other-program" ] || fail "a file the install did not make was removed"
[ -d "$prefix/share/man/man1" ] || fail "a folder others may use was removed"
echo "install and uninstall ok"
