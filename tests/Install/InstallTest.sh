#!/usr/bin/env bash
# Installs a built Quarn into a temporary prefix and builds programs against
# it from outside the source tree: find_package with Quarn::Core alone (the
# graphics packages hidden from CMake, their headers uncompilable),
# find_package with Quarn::Quarn, plain compiler lines from pkg-config, and
# the source tree as a subproject. The headless programs run. The installed
# headers are exactly the declared public ones (plus the Detail headers still
# installed for them), none shows the mesh queries' internals, and each
# public header compiles alone. Shared libraries carry their version in their
# names and the major version in their sonames, and the programs built
# against them load them.
# Usage: InstallTest.sh <build dir> <source dir> <cmake> <c++> <version> <graphics ON|OFF> <header lists dir>
#                       <libraries static|shared>
#   The header lists (Core.txt, Graphics.txt, Layout.txt) name one header a
#   line, relative to the include directory.
set -euo pipefail

build=$1
source=$2
cmake=$3
cxx=$4
version=$5
graphics=$6
header_lists=$7
libraries=$8
consumer="$source/tests/Install/Consumer"
examples="$source/Examples/Headless"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

fail() {
  echo "FAIL: $*"
  exit 1
}

configure() {
  local binary=$1
  shift
  "$cmake" -S "$consumer" -B "$binary" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE= \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DQUARN_VERSION="$version" -DQUARN_INCLUDE_DIR="$prefix/include" "$@" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "configuring the consumer in $binary"; }
}

# The touching and the apart answer, as the example states them.
expect_touching_solids_answers() {
  local output=$1
  grep -q "^Quarn $version: " <<<"$output" || fail "no version line: $output"
  grep -q "x = 10.5: touching, [1-9][0-9]* touching triangle pairs$" <<<"$output" ||
    fail "the touching case is wrong: $output"
  grep -q "x = 11.5: apart, 0 touching triangle pairs$" <<<"$output" || fail "the apart case is wrong: $output"
}

echo "==> Installing into $prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

public_headers=("$header_lists/Core.txt")
if [[ $graphics == ON ]]; then
  public_headers+=("$header_lists/Graphics.txt")
fi
sort "${public_headers[@]}" "$header_lists/Layout.txt" >"$work/expected-headers"
(cd "$prefix/include" && find . -type f | sed 's|^\./||' | sort) >"$work/installed-headers"
if ! diff "$work/expected-headers" "$work/installed-headers" >"$work/headers.diff"; then
  sed -n -e 's/^< /missing: /p' -e 's/^> /not declared: /p' "$work/headers.diff"
  fail "the installed headers are not the declared ones"
fi
[[ -f "$prefix/include/Quarn/Version.h" ]] || fail "Quarn/Version.h is not installed"
# The mesh queries' scratch memory and the shapes' tree layout are the
# library's own: public headers name them only in forward declarations.
[[ ! -e "$prefix/include/Quarn/Collision/Detail" ]] || fail "the collision layer's Detail headers are installed"
internals=$(grep -rlE 'SparseSlots|PlacedTriangles|PlacedVolume|firstOrSecondChild|LeafOrderCorners' "$prefix/include" || true)
[[ -z $internals ]] || fail "installed headers show the mesh query internals: $internals"
config_dir=$(dirname "$(find "$prefix" -name QuarnConfig.cmake)")
[[ $config_dir == "$prefix"/lib*/cmake/Quarn ]] || fail "QuarnConfig.cmake is in $config_dir"
[[ -f "$config_dir/QuarnConfigVersion.cmake" ]] || fail "QuarnConfigVersion.cmake is not installed"
library_dir=$(dirname "$(dirname "$config_dir")")

major=${version%%.*}
library_names=(quarn-core)
if [[ $graphics == ON ]]; then
  library_names+=(quarn)
fi
echo "==> The $libraries libraries"
for name in "${library_names[@]}"; do
  if [[ $libraries == static ]]; then
    [[ -f "$library_dir/lib$name.a" ]] || fail "lib$name.a is not installed"
    [[ ! -e "$library_dir/lib$name.so" ]] || fail "lib$name.so is installed beside the static library"
  else
    [[ ! -e "$library_dir/lib$name.a" ]] || fail "lib$name.a is installed beside the shared library"
    [[ -f "$library_dir/lib$name.so.$version" && ! -L "$library_dir/lib$name.so.$version" ]] ||
      fail "lib$name.so.$version is not installed as a file"
    [[ $(readlink "$library_dir/lib$name.so.$major") == "lib$name.so.$version" ]] ||
      fail "lib$name.so.$major does not link to lib$name.so.$version"
    [[ $(readlink "$library_dir/lib$name.so") == "lib$name.so.$major" ]] ||
      fail "lib$name.so does not link to lib$name.so.$major"
    soname=$(objdump -p "$library_dir/lib$name.so.$version" | sed -n 's/^ *SONAME *//p')
    [[ $soname == "lib$name.so.$major" ]] || fail "lib$name.so.$version has the soname '$soname'"
  fi
done

# Programs built by CMake find the shared libraries through their run path.
# pkg-config gives none, so the programs it builds find them through
# LD_LIBRARY_PATH, as a user's would outside the system folders.
pkg_config_run=(env "LD_LIBRARY_PATH=$library_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}")

# expect_linked <program> <library name>...: a program linked with the shared
# libraries loads the installed ones; one linked with the static libraries
# loads none. Looks as the program runs, in the environment runner sets.
expect_linked() {
  local program=$1 loaded name
  shift
  loaded=$("${runner[@]}" ldd "$program" | grep -o 'libquarn[^ ]* => [^ ]*' || true)
  if [[ $libraries == static ]]; then
    [[ -z $loaded ]] || fail "${program##*/} loads $loaded"
    return
  fi
  for name in "$@"; do
    grep -qx "lib$name.so.$major => $library_dir/lib$name.so.$major" <<<"$loaded" ||
      fail "${program##*/} does not load the installed lib$name.so.$major: $loaded"
  done
}

# Headers that would pull in the graphics libraries stop the compiler.
poison="$work/poison"
mkdir -p "$poison/GL" "$poison/GLFW"
for header in GL/glew.h GL/gl.h GLFW/glfw3.h; do
  echo "#error \"a Quarn::Core header includes <$header>\"" >"$poison/$header"
done

# Each header of a list on its own, with the flags a consumer gets.
compile_alone() {
  local list=$1
  shift
  xargs -P2 -I{} "$cxx" -std=c++17 -Wall -Wextra -Wpedantic -Werror "$@" -fsyntax-only -x c++ -include {} /dev/null \
    <"$list" || fail "a public header in ${list##*/} does not compile alone"
}

echo "==> find_package(Quarn), Quarn::Core alone, without the graphics packages"
configure "$work/core" -DCMAKE_PREFIX_PATH="$prefix" -DQUARN_CONSUMER=core \
  -DQUARN_NEXT_MAJOR_VERSION="$((major + 1)).0" -DQUARN_EXAMPLES_DIR="$examples" -DQUARN_POISON_DIR="$poison" \
  -DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON -DCMAKE_DISABLE_FIND_PACKAGE_GLEW=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON
"$cmake" --build "$work/core" --parallel 2 >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "building the core consumer"; }
runner=(env)
expect_touching_solids_answers "$("${runner[@]}" "$work/core/TouchingSolids")"
expect_linked "$work/core/TouchingSolids" quarn-core

echo "==> pkg-config quarn-core"
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name quarn-core.pc)")
[[ $(pkg-config --modversion quarn-core) == "$version" ]] || fail "quarn-core.pc has version $(pkg-config --modversion quarn-core)"
# shellcheck disable=SC2046 # pkg-config prints several words on purpose
"$cxx" -std=c++17 -I"$poison" "$examples/TouchingSolids.cpp" -o "$work/TouchingSolidsPkgConfig" \
  $(pkg-config --cflags --libs quarn-core)
runner=("${pkg_config_run[@]}")
expect_touching_solids_answers "$("${runner[@]}" "$work/TouchingSolidsPkgConfig")"
expect_linked "$work/TouchingSolidsPkgConfig" quarn-core

echo "==> Each public core header alone, the graphics headers poisoned"
# shellcheck disable=SC2046
compile_alone "$header_lists/Core.txt" -I"$poison" $(pkg-config --cflags quarn-core)

if [[ $graphics == ON ]]; then
  echo "==> find_package(Quarn COMPONENTS Quarn), Quarn::Quarn"
  configure "$work/graphics" -DCMAKE_PREFIX_PATH="$prefix" -DQUARN_CONSUMER=graphics
  "$cmake" --build "$work/graphics" --parallel 2 >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; fail "building the graphics consumer"; }
  expected="Quarn $version vertex shader: #version 130"$'\n'"window context: Failed to initialize GLFW"
  runner=(env)
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY "${runner[@]}" "$work/graphics/Graphics" 2>/dev/null)
  [[ $output == "$expected" ]] || fail "the graphics consumer printed: $output"
  expect_linked "$work/graphics/Graphics" quarn quarn-core

  echo "==> pkg-config quarn"
  [[ $(pkg-config --modversion quarn) == "$version" ]] || fail "quarn.pc has version $(pkg-config --modversion quarn)"
  # shellcheck disable=SC2046
  "$cxx" -std=c++17 "$consumer/Graphics.cpp" -o "$work/GraphicsPkgConfig" $(pkg-config --cflags --libs quarn)
  runner=("${pkg_config_run[@]}")
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY "${runner[@]}" "$work/GraphicsPkgConfig" 2>/dev/null)
  [[ $output == "$expected" ]] || fail "the graphics consumer built by pkg-config printed: $output"
  expect_linked "$work/GraphicsPkgConfig" quarn quarn-core

  echo "==> Each public graphics header alone"
  # shellcheck disable=SC2046
  compile_alone "$header_lists/Graphics.txt" $(pkg-config --cflags quarn)

  echo "==> add_subdirectory(Quarn)"
  configure "$work/subproject" -DQUARN_CONSUMER=subproject -DQUARN_SOURCE_DIR="$source"
fi

echo "PASS"
