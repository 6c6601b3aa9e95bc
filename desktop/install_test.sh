#!/bin/bash
# Installs the built viewer into a temporary DESTDIR the way `make install`
# does, checks every installed file, validates the desktop entry, and checks
# that `make uninstall` removes them again.
set -euo pipefail
build=$1
source=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/usr/local

DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null

root="$stage$prefix"
files=(bin/quorvel share/applications/quorvel.desktop
       share/icons/hicolor/scalable/apps/quorvel.svg share/mime/packages/quorvel.xml)
for file in "${files[@]}"; do
  [ -e "$root/$file" ] || { echo "not installed: $file"; exit 1; }
done
[ -x "$root/bin/quorvel" ] || { echo "bin/quorvel is not executable"; exit 1; }
desktop-file-validate "$root/share/applications/quorvel.desktop"
grep -q '^MimeType=application/x-quorvel-grid;$' "$root/share/applications/quorvel.desktop"
grep -q 'glob pattern="\*.gri"' "$root/share/mime/packages/quorvel.xml"
if command -v xmllint >/dev/null; then
  xmllint --noout "$root/share/mime/packages/quorvel.xml" "$root/share/icons/hicolor/scalable/apps/quorvel.svg"
fi
"$root/bin/quorvel" --version | grep -q '^quorvel '

make -s -C "$source" uninstall DESTDIR="$stage" PREFIX="$prefix" >/dev/null
for file in "${files[@]}"; do
  [ ! -e "$root/$file" ] || { echo "not removed by make uninstall: $file"; exit 1; }
done
echo "installed, validated and removed: ${files[*]}"
