#!/usr/bin/env bash
# Makes a release of hwkref in DIR (by default release/ in the source tree):
# the source tarball hwkref-VERSION.tar.gz, a Debian package for each Linux
# build (amd64, arm64, i386, s390x), the Windows ZIP, and SHA256SUMS, which
# `sha256sum -c SHA256SUMS` checks them against.
#
# Made from the same sources, a git checkout or the tarball unpacked, every
# file is the same bytes: all are dated from the newest release in
# CHANGELOG.md, or from SOURCE_DATE_EPOCH if it is set. The programs are
# built in scratch folders, without the tests, by the presets of the cross
# builds. Nothing is installed: the script names what the machine lacks and
# stops.
#
# Usage: packaging/release.sh [DIR]
set -euo pipefail
export LC_ALL=C # the order of file names, in the tarball and SHA256SUMS
umask 022 # CPack gives the folders in a package the modes the umask leaves

src=$(cd "$(dirname "$0")/.." && pwd -P)
out=${1:-$src/release}

# The cross builds are made on amd64, where the native build is amd64's.
if [ "$(dpkg --print-architecture 2>/dev/null)" != amd64 ]; then
  echo "release.sh: a release is made on an amd64 Debian system" >&2
  exit 1
fi

missing=()
need() { # need PACKAGE TEST-COMMAND...
  local package=$1
  shift
  "$@" >/dev/null 2>&1 || missing+=("$package")
}
need cmake command -v cmake
need g++ command -v g++
need git command -v git # lists the files of the tarball
need python3 command -v python3 # writes the ZIP in a fixed form
need mandoc command -v mandoc # the ZIP's HTML manual
need gettext command -v msgfmt # the message catalogs
need dpkg-dev command -v dpkg-shlibdeps # each package's dependencies
need g++-aarch64-linux-gnu command -v aarch64-linux-gnu-g++
need g++-i686-linux-gnu command -v i686-linux-gnu-g++
need g++-s390x-linux-gnu command -v s390x-linux-gnu-g++
need g++-mingw-w64-x86-64-posix command -v x86_64-w64-mingw32-g++-posix
# dpkg-shlibdeps takes a foreign package's dependencies from the libraries
# of its architecture, installed beside the build machine's own and so of
# the same version.
foreign=(arm64 i386 s390x)
for arch in "${foreign[@]}"; do
  for lib in libc6 libgcc-s1; do
    need "$lib:$arch=$(dpkg-query -W -f='${Version}' "$lib")" \
      test -e "/var/lib/dpkg/info/$lib:$arch.list"
  done
done
if ((${#missing[@]})); then
  {
    echo "release.sh: this machine lacks: ${missing[*]}"
    echo "As root, install them with:"
    for arch in "${foreign[@]}"; do
      dpkg --print-foreign-architectures | grep -qx "$arch" ||
        echo "  dpkg --add-architecture $arch"
    done
    echo "  apt-get update"
    echo "  apt-get install ${missing[*]}"
  } >&2
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/out"

# The tarball holds the files that git tracks. In a checkout, they must be
# as the last commit has them; an unpacked tarball has no history, and
# there they are the files that a new repository would track, as
# .gitignore leaves them (and not the user's own ignore rules).
if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$src" ]; then
  if [ -n "$(git -C "$src" status --porcelain --untracked-files=no)" ]; then
    echo "release.sh: the work tree differs from the last commit;" \
      "a release is made of a commit" >&2
    exit 1
  fi
  git -C "$src" ls-files -z >"$scratch/files"
else
  index=(git -c core.excludesFile=/dev/null --git-dir="$scratch/index.git"
    --work-tree="$src")
  "${index[@]}" init -q
  "${index[@]}" add -A
  "${index[@]}" ls-files -z >"$scratch/files"
fi

# Builds NAME in a scratch folder, configured with the arguments given, and
# makes its package with the CPack GENERATOR; the package goes to the
# output.
package() { # package NAME GENERATOR CMAKE-ARGUMENT...
  local build=$scratch/$1 generator=$2
  shift 2
  echo "== $(basename "$build"): building and packaging"
  cmake -S "$src" -B "$build" -DHWKREF_BUILD_TESTS=OFF --log-level=WARNING "$@"
  cmake --build "$build" -j"$(nproc)"
  (cd "$build" && cpack -G "$generator")
  cp "$build"/hwkref*."${generator,,}" "$scratch/out/"
}

# The native build first: its configuration holds the version and the date
# of the release.
package linux-amd64 DEB
cache=$scratch/linux-amd64/CMakeCache.txt
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cache")
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(sed -n 's/^HWKREF_RELEASE_EPOCH:INTERNAL=//p' "$cache")}
export SOURCE_DATE_EPOCH
for preset in linux-arm64 linux-i686 linux-s390x; do
  package "$preset" DEB --preset "$preset"
done
package windows ZIP --preset windows

# The tarball: names in order, one date, no owner, modes as git keeps them
# (the umask of a checkout or of an unpacking left out), and gzip without
# the time or name of its input.
echo "== hwkref-$version.tar.gz"
sort -z "$scratch/files" >"$scratch/files.sorted"
tar --create --format=ustar -C "$src" --null --no-recursion \
  --files-from="$scratch/files.sorted" --transform="s,^,hwkref-$version/," \
  --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
  --mode=u+rw,go=u-w | gzip -9n >"$scratch/out/hwkref-$version.tar.gz"

(cd "$scratch/out" && sha256sum -- * >SHA256SUMS)
mkdir -p "$out"
mv -f "$scratch"/out/* "$out"/
echo "== the release, in $out:"
(cd "$out" && cat SHA256SUMS)
