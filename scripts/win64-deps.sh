#!/usr/bin/env bash
# Builds the libraries of the Windows programs from Debian's own sources, for
# 64-bit Windows with mingw-w64, into DIR (default build/win64-deps):
# - libjpeg-turbo from its Debian source package (apt-get source), static,
#   with its TurboJPEG library (showpack turns photographs with it);
# - GoogleTest from the sources the googletest package installs in
#   /usr/src/googletest, static;
# - Google Benchmark from its Debian source package, static;
# - FLTK 1.3 (showmaker's window) from Debian's fltk1.3 source package: the
#   static core library alone, no OpenGL, forms, images or fluid.
# The result is DIR/prefix; a library already built there is kept. Each
# library's build leaves a marker file there; a marker of another name makes
# the library build again when what it must hold has changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build/win64-deps}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
prefix=$dir/prefix
mkdir -p "$dir/src" "$prefix"

build() {  # name source-dir cmake-options...
  local name=$1 src=$2
  shift 2
  cmake -S "$src" -B "$dir/build-$name" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$dir/build-$name.log" 2>&1 &&
    cmake --build "$dir/build-$name" >>"$dir/build-$name.log" 2>&1 &&
    cmake --install "$dir/build-$name" >>"$dir/build-$name.log" 2>&1 || {
    tail -n 30 "$dir/build-$name.log" >&2
    echo "win64-deps: building $name failed (log: $dir/build-$name.log)" >&2
    exit 1
  }
}

source_of() {  # Debian source package -> its unpacked folder
  local name=$1 src
  src=$(find "$dir/src" -maxdepth 1 -type d -name "$name-*" | head -n 1)
  if [ -z "$src" ]; then
    # apt-get source unpacks into the current folder and applies Debian's
    # patches; setup.sh has added the deb-src entry it needs.
    (cd "$dir/src" && apt-get source -qq "$name" >"$dir/source-$name.log" 2>&1) || {
      cat "$dir/source-$name.log" >&2
      echo "win64-deps: apt-get source $name failed" >&2
      exit 1
    }
    src=$(find "$dir/src" -maxdepth 1 -type d -name "$name-*" | head -n 1)
  fi
  echo "$src"
}

# The marker names the TurboJPEG part: a prefix built before it had one
# builds the library again.
if [ ! -e "$prefix/.libjpeg-turbo-turbojpeg" ]; then
  build libjpeg-turbo "$(source_of libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON \
    -DWITH_JAVA=OFF -DWITH_JPEG8=OFF
  touch "$prefix/.libjpeg-turbo-turbojpeg"
fi

if [ ! -e "$prefix/.googletest" ]; then
  build googletest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF
  touch "$prefix/.googletest"
fi

# The source of fltk1.3 from Debian's own index when its archive still holds
# that version, else from the first of Debian's current suites that does
# (an index older than the archive names a version already gone from it).
# Those suites' source indexes live in DIR/apt and leave the system's apt
# configuration alone. A mirror may serve an index past its Valid-Until
# date (a frozen copy of the archive): it is taken still, its signature and
# every file's checksum checked as always.
fltk_source() {
  local src uri suite apt
  src=$(find "$dir/src" -maxdepth 1 -type d -name "fltk1.3-*" | head -n 1)
  if [ -z "$src" ] && ! (cd "$dir/src" && apt-get source -qq fltk1.3 >"$dir/source-fltk1.3.log" 2>&1); then
    uri=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' | awk '$1 !~ /security/ && $2 !~ /-/ { print $1; exit }')
    apt=$dir/apt
    for suite in stable testing unstable; do
      rm -rf "$apt" "$dir"/src/fltk1.3_*
      mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
      printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' "$uri" "$suite" \
        /usr/share/keyrings/debian-archive-keyring.gpg >"$apt/fltk.sources"
      local options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o Acquire::Check-Valid-Until=false)
      if apt-get -qq "${options[@]}" update >>"$dir/source-fltk1.3.log" 2>&1 &&
        (cd "$dir/src" && apt-get -qq "${options[@]}" source fltk1.3 >>"$dir/source-fltk1.3.log" 2>&1); then
        break
      fi
    done
  fi
  src=$(find "$dir/src" -maxdepth 1 -type d -name "fltk1.3-*" | head -n 1)
  if [ -z "$src" ]; then
    cat "$dir/source-fltk1.3.log" >&2
    echo "win64-deps: apt-get source fltk1.3 failed" >&2
    exit 1
  fi
  echo "$src"
}

if [ ! -e "$prefix/.fltk-core" ]; then
  # Only the core library is built (its CMake install wants every library it
  # declares), so it and its headers are copied into the prefix by hand.
  src=$(fltk_source)
  cmake -S "$src" -B "$dir/build-fltk" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DOPTION_USE_GL=OFF -DOPTION_CAIRO=OFF \
    -DOPTION_BUILD_SHARED_LIBS=OFF -DFLTK_BUILD_TEST=OFF -DFLTK_BUILD_EXAMPLES=OFF \
    -DOPTION_BUILD_HTML_DOCUMENTATION=OFF -DOPTION_BUILD_PDF_DOCUMENTATION=OFF >"$dir/build-fltk.log" 2>&1 &&
    cmake --build "$dir/build-fltk" --target fltk >>"$dir/build-fltk.log" 2>&1 || {
    tail -n 30 "$dir/build-fltk.log" >&2
    echo "win64-deps: building fltk failed (log: $dir/build-fltk.log)" >&2
    exit 1
  }
  mkdir -p "$prefix/include/FL" "$prefix/lib"
  cp "$src"/FL/*.H "$src"/FL/*.h "$dir/build-fltk/FL/abi-version.h" "$prefix/include/FL/"
  cp "$dir/build-fltk/lib/libfltk.a" "$prefix/lib/"
  touch "$prefix/.fltk-core"
fi

if [ ! -e "$prefix/.benchmark" ]; then
  # Debian comments out the version read from git; it is the package's.
  build benchmark "$(source_of benchmark)" -DGIT_VERSION=0.0.0 -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DBUILD_SHARED_LIBS=OFF
  touch "$prefix/.benchmark"
fi
