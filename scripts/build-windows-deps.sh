#!/usr/bin/env bash
# Cross-builds the libraries the Windows program links statically and that
# Debian ships for Linux only: libjpeg from Debian's libjpeg-turbo source.
# Usage: scripts/build-windows-deps.sh <folder>   (the result: <folder>/prefix)
# Needs the deb-src entries that `scripts/install-deps.sh windows` adds.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$out/prefix
[[ -f $prefix/lib/libjpeg.a && -f $prefix/include/jpeglib.h ]] && exit 0

src=$out/src
mkdir -p "$src"
cd "$src"
if ! ls libjpeg-turbo_*.dsc >/dev/null 2>&1; then
  apt-get source --download-only -q libjpeg-turbo >/dev/null
fi
dsc=$(ls libjpeg-turbo_*.dsc | head -n 1)
tree=$src/libjpeg-turbo
[[ -d $tree ]] || dpkg-source --no-check -x "$dsc" "$tree" >/dev/null

# No SIMD: it needs nasm, and a 128-pixel logo decodes in well under a
# millisecond without it.
cmake -S "$tree" -B "$out/libjpeg-build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
  -DCMAKE_POLICY_DEFAULT_CMP0091=NEW >/dev/null
cmake --build "$out/libjpeg-build" -j 4 --target jpeg-static >/dev/null
# The library and its headers are all the program needs (the install step
# would build libjpeg's programs too).
mkdir -p "$prefix/lib" "$prefix/include"
cp "$out/libjpeg-build/libjpeg.a" "$prefix/lib/libjpeg.a"
cp "$tree/jpeglib.h" "$tree/jmorecfg.h" "$tree/jerror.h" "$out/libjpeg-build/jconfig.h" "$prefix/include/"
echo "build-windows-deps: libjpeg in $prefix"
