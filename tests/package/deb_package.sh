#!/bin/sh
# Builds the Debian package from a build directory, as a packager would (cpack -G DEB), and checks
# what it holds: exactly the files of deb-files.txt, owned by root with the modes a package
# wants, its dependencies found by dpkg-shlibdeps, and the triggers that refresh the icon cache
# and the desktop database. Skipped (exit 77) where dpkg-deb or dpkg-shlibdeps is missing.
#   deb_package.sh BUILD-DIRECTORY
build=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in dpkg-deb dpkg-shlibdeps file cpack; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: no $tool here (Debian's dpkg-dev and cmake make the package)"
    exit 77
  fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/pixmere-deb.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT INT TERM
fail=0
problem() {
  echo "FAIL: $*"
  fail=1
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not make the package"
  exit 1
fi
set -- "$work"/pixmere_*.deb
[ -f "$1" ] || { cat "$work/cpack.log"; echo "FAIL: no pixmere_*.deb made"; exit 1; }
deb=$1
echo "made $(basename "$deb")"

# The files, directories left out: the list a packager reviews.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort >"$work/files"
sort "$here/deb-files.txt" | grep -v '^#' >"$work/expected"
if ! diff -u "$work/expected" "$work/files"; then
  problem "the package's files differ from deb-files.txt (- wanted, + in the package)"
fi

# Owned by root; programs 0755, everything else 0644; no link.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {
  path = $6; sub(/^\./, "", path)
  want = (path ~ "^/usr/(bin|libexec)/") ? "-rwxr-xr-x" : "-rw-r--r--"
  if ($1 != want) print "FAIL: " path " has mode " $1 ", not " want
  if ($2 != "root/root") print "FAIL: " path " is owned by " $2
}' >"$work/modes"
if [ -s "$work/modes" ]; then
  cat "$work/modes"
  fail=1
fi

# dpkg-shlibdeps found the libraries the programs link; what is only loaded is named by hand.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libjpeg62-turbo \
               libgif7 libsqlite3-0 qt6-qpa-plugins; do
  case ", $depends," in
    *", $package "* | *", $package,"*) ;;
    *) problem "Depends lacks $package" ;;
  esac
done
for field in Package Version Architecture Maintainer Description Section; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || problem "no $field field"
done
[ "$(dpkg-deb -f "$deb" Package)" = pixmere ] || problem "the package is not named pixmere"

# The triggers of the icon theme's cache and of the desktop database.
mkdir "$work/control"
dpkg-deb -e "$deb" "$work/control"
for path in /usr/share/icons/hicolor /usr/share/applications; do
  grep -qx "activate-noawait $path" "$work/control/triggers" 2>/dev/null || problem "no trigger for $path"
done

[ "$fail" -eq 0 ] && echo "the package holds what it should"
exit "$fail"
