#!/bin/sh
# The Debian package as `make package` builds it: dpkg-buildpackage -b -us
# -uc on this tree (scripts/build-package), with dpkg-buildflags' hardening
# in the binary; the files it installs, the licence and changelog a Debian
# system expects of it, and lintian with nothing to say, not even an
# informational tag.
#   tests/package_check.sh SOURCE_DIR BUILD_DIR
# Exit 77 (skipped) when the packaging tools are missing.
set -eu
src=$1
build=$2

for tool in dpkg-buildpackage dh dpkg-deb dpkg-shlibdeps lintian readelf; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

fail() { echo "FAIL: $*"; exit 1; }

DEB_BUILD_OPTIONS=parallel=4 "$src/scripts/build-package" "$build" > "$build.log" 2>&1 || { tail -n 30 "$build.log"; fail "dpkg-buildpackage"; }
deb=$(ls "$build"/vantrel_*_*.deb)
[ -f "$deb" ] || fail "dpkg-buildpackage made no .deb"

# Exactly these files, nothing from the build tree.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort > "$build/contents"
cat > "$build/contents.want" <<'LIST'
./usr/bin/vantrel
./usr/share/bash-completion/completions/vantrel
./usr/share/doc/vantrel/changelog.gz
./usr/share/doc/vantrel/copyright
./usr/share/man/man1/vantrel.1.gz
LIST
diff -u "$build/contents.want" "$build/contents" || fail "the package's files"

extract() { dpkg-deb --fsys-tarfile "$deb" | tar -xO "$1"; }

# The copyright file: machine-readable, and its licence text the LICENSE's.
extract ./usr/share/doc/vantrel/copyright > "$build/copyright"
head -n 1 "$build/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "copyright: no machine-readable Format line"
grep -qx 'Copyright: 2026 The VANTREL authors' "$build/copyright" || fail "copyright: no Copyright field for the authors"
grep -qx 'License: Expat' "$build/copyright" || fail "copyright: the licence is not named Expat (MIT)"
sed -n '/^ Permission/,$p' "$build/copyright" | sed 's/^ //; s/^\.$//' > "$build/copyright.text"
sed -n '/^Permission/,$p' "$src/LICENSE" > "$build/license.text"
diff -u "$build/license.text" "$build/copyright.text" || fail "copyright: the licence text differs from LICENSE"

# The changelog: gzipped, and its newest entry is the package's version.
version=$(dpkg-deb -f "$deb" Version)
extract ./usr/share/doc/vantrel/changelog.gz | gzip -dc | head -n 1 | grep -q "^vantrel ($version) " \
  || fail "changelog.gz does not start with version $version"
extract ./usr/share/man/man1/vantrel.1.gz | gzip -dc | grep -q '^\.SH OPTIONS' || fail "the manual has no OPTIONS"
extract ./usr/share/bash-completion/completions/vantrel | grep -q '^complete -F _vantrel vantrel$' \
  || fail "the bash completion does not complete vantrel"
dpkg-deb -f "$deb" Maintainer | grep -q '<.*@.*>' || fail "the Maintainer field has no address"

# dpkg-buildflags' hardening: the binary is PIE and bound now, fortified.
extract ./usr/bin/vantrel > "$build/vantrel"
chmod +x "$build/vantrel"
[ "$("$build/vantrel" --version)" = "vantrel $version" ] || fail "debian/changelog's version is not the program's"
readelf -d "$build/vantrel" | grep -q 'FLAGS_1.*NOW.*PIE' || fail "the binary is not PIE and bound now"
readelf -s --wide "$build/vantrel" | grep -q '__[a-z]*_chk' || fail "the binary calls no fortified function"

status=0
lintian -I --fail-on error,warning,info "$deb" > "$build/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$build/lintian" > "$build/lintian.said" || true
cat "$build/lintian.said"
[ "$status" -eq 0 ] && [ ! -s "$build/lintian.said" ] || fail "lintian -I has something to say"
echo "lintian -I: nothing to say"
echo "package ok: $deb"
