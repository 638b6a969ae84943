#!/usr/bin/env bash
# Installs a build into a temporary DESTDIR under the prefix /usr, as the Debian package does,
# and compares the files installed with the expected list: nothing missing, nothing extra.
#   install_files.sh BUILD_DIR EXPECTED_LIST
set -euo pipefail
build=$1
expected=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
(cd "$dest" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort > "$dest.list"
trap 'rm -rf "$dest" "$dest.list"' EXIT
diff -u "$expected" "$dest.list"
for program in kx4-receiver kx4-gps-sim; do
  [ -x "$dest/usr/bin/$program" ] || { echo "$program is not executable" >&2; exit 1; }
done
