#!/usr/bin/env bash
# Runs the built demo as a user meets it and checks what it prints on
# standard output and standard error, byte for byte, and its exit status.
# Usage: ProgramTest.sh <demo> <close-request helper> <GLSL version shim> <case>
set -uo pipefail

demo=$1
send_close_request=$2
glsl_version_shim=$3
case_name=$4
title="Quarn Collisions Example"
output=$(mktemp)
errors=$(mktemp)
shots=$(mktemp -d)
trap 'rm -rf "$output" "$errors" "$shots"' EXIT

fail() {
  echo "FAIL: $*"
  echo "--- standard output ---"
  head -c 2000 "$output"
  echo "--- standard error ---"
  head -c 2000 "$errors"
  exit 1
}

# Standard output must be exactly $1 and standard error exactly $2 (empty when
# not given).
expect_exact_output() {
  local expected=$1
  local expected_errors=${2:-}
  local actual actual_errors
  # The x keeps the trailing newlines that command substitution would drop.
  actual=$(cat "$output"; echo x)
  actual=${actual%x}
  actual_errors=$(cat "$errors"; echo x)
  actual_errors=${actual_errors%x}
  [[ "$actual" == "$expected" ]] || fail "expected output $(printf %q "$expected"), got $(printf %q "$actual")"
  [[ "$actual_errors" == "$expected_errors" ]] ||
    fail "expected standard error $(printf %q "$expected_errors"), got $(printf %q "$actual_errors")"
}

# Makes the driver's GLSL version string read as $1 (see GLSLVersionShim.cpp),
# keeping whatever else is preloaded (the sanitizers' helper).
fake_glsl_version() {
  export QUARN_GLSL_VERSION_STRING=$1
  export LD_PRELOAD="$glsl_version_shim${LD_PRELOAD:+:$LD_PRELOAD}"
}

# Starts the demo in the background and waits for its window to be mapped.
start_demo() {
  "$demo" >"$output" 2>"$errors" &
  demo_pid=$!
  window_id=$(timeout 20 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n 1)
  [[ -n "$window_id" ]] || fail "no visible window titled \"$title\" appeared"
}

# Waits up to 20 seconds for the demo to end and sets `status`.
wait_for_demo() {
  for _ in $(seq 200); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$demo_pid" 2>/dev/null; then
    kill -9 "$demo_pid"
    fail "the demo did not end"
  fi
  wait "$demo_pid"
  status=$?
}

# Saves the whole screen as $shots/<name>.png.
screenshot() {
  import -window root "$shots/$1.png" || fail "could not take the screenshot $1"
}

# The number of pixels of exactly this colour (hex RRGGBB) in a screenshot.
pixels_of() {
  convert "$shots/$1.png" -format %c histogram:info:- |
    awk -v colour="#$2" 'toupper($3) == colour { sub(":", "", $1); count = $1 } END { print count + 0 }'
}

# The number of pixels that differ between two screenshots.
differing_pixels() {
  compare -metric AE "$shots/$1.png" "$shots/$2.png" null: 2>&1 >/dev/null
}

expect_same_picture() {
  local differing
  differing=$(differing_pixels "$1" "$2")
  [[ "$differing" == "0" ]] || fail "$3: $differing pixels differ between $1 and $2"
}

expect_changed_picture() {
  local differing
  differing=$(differing_pixels "$1" "$2")
  [[ "$differing" =~ ^[0-9]+$ && "$differing" -gt 0 ]] || fail "$3: $1 and $2 are the same picture ($differing)"
}

# From the start at the box's centre only a few solids are in view; the
# camera backs out to its limit at z = 390, from where most of the box is.
# Saves the screenshot `overview` and checks that the green box and red,
# yellow and blue solids are on it.
expect_overview_of_the_box() {
  xdotool keydown s
  sleep 5.5
  xdotool keyup s
  screenshot overview
  for colour in 00FF00:green FF0000:red FFFF00:yellow 0000FF:blue; do
    count=$(pixels_of overview "${colour%%:*}")
    [[ $count -gt 100 ]] || fail "only $count ${colour#*:} pixels on the screen"
  done
}

# Escape ends the demo with status 0 and nothing printed.
expect_escape_to_end_quietly() {
  xdotool key Escape
  wait_for_demo
  [[ $status -eq 0 ]] || fail "exit status $status after Escape, expected 0"
  expect_exact_output ""
}

case "$case_name" in
  no-display)
    env -u DISPLAY -u WAYLAND_DISPLAY "$demo" >"$output" 2>"$errors"
    status=$?
    [[ $status -eq 1 ]] || fail "exit status $status, expected 1"
    expect_exact_output $'Fatal Error: Failed to initialize GLFW\n'
    ;;
  no-opengl-2)
    MESA_GL_VERSION_OVERRIDE=1.5 "$demo" >"$output" 2>"$errors"
    status=$?
    [[ $status -eq 1 ]] || fail "exit status $status, expected 1"
    expect_exact_output $'Fatal Error: OpenGL 2.0 is required to run this application\n'
    ;;
  unreadable-glsl-version)
    # No version in it, nothing at all, a number of 60 000 digits (which
    # once exhausted the stack of the version search) and numbers too large
    # for an int: each is the one fatal error, with nothing on standard error.
    long_minor=$(printf '7%.0s' $(seq 60000))
    for version in "OpenGL Shading Language" "" "1.$long_minor" "99999999999.5" "1.2147483648"; do
      (
        fake_glsl_version "$version"
        "$demo" >"$output" 2>"$errors"
        status=$?
        [[ $status -eq 1 ]] || fail "version string of ${#version} characters: exit status $status, expected 1"
        expect_exact_output $'Fatal Error: Failed to read GLSL version\n'
      ) || exit 1
    done
    ;;
  gl21-picture)
    # Mesa offering OpenGL 2.1 with GLSL 1.20: the 1.20 shaders and the
    # fixed-function matrices draw the box and the solids.
    export MESA_GL_VERSION_OVERRIDE=2.1 MESA_GLSL_VERSION_OVERRIDE=120
    start_demo
    expect_overview_of_the_box
    expect_escape_to_end_quietly
    ;;
  glsl110-picture)
    # Mesa's own GLSL 1.10 setting leaves its version string unreadable, so
    # OpenGL 2.0 with GLSL 1.20 reports 1.10 through the shim: the demo
    # writes 1.10 shaders, which the real driver compiles and runs.
    export MESA_GL_VERSION_OVERRIDE=2.0 MESA_GLSL_VERSION_OVERRIDE=120
    export QUARN_GLSL_VERSION_LOG="$shots/asked"
    fake_glsl_version "1.10"
    start_demo
    expect_overview_of_the_box
    expect_escape_to_end_quietly
    [[ "$(head -n 1 "$QUARN_GLSL_VERSION_LOG" 2>/dev/null)" == "1.10" ]] ||
      fail "the demo never read the GLSL version the shim gives"
    ;;
  escape)
    start_demo
    read -r screen_width screen_height < <(xdotool getdisplaygeometry)
    geometry=$(xdotool getwindowgeometry "$window_id")
    [[ "$geometry" == *"Geometry: ${screen_width}x${screen_height}"* ]] ||
      fail "the window does not cover the ${screen_width}x${screen_height} screen: $geometry"
    sleep 1
    xdotool key Escape
    wait_for_demo
    [[ $status -eq 0 ]] || fail "exit status $status after Escape, expected 0"
    expect_exact_output ""
    ;;
  close-request)
    start_demo
    sleep 1
    "$send_close_request" "$window_id" || fail "could not send the close request"
    wait_for_demo
    [[ $status -eq 0 ]] || fail "exit status $status after a close request, expected 0"
    expect_exact_output ""
    ;;
  picture)
    start_demo
    expect_overview_of_the_box

    xdotool key p
    sleep 0.5
    screenshot paused
    sleep 1
    screenshot paused-later
    expect_same_picture paused paused-later "the solids moved while paused"

    xdotool keydown w
    sleep 1
    xdotool keyup w
    sleep 0.3
    screenshot flown
    expect_changed_picture paused-later flown "holding W while paused did not move the camera"

    xdotool mousemove_relative -- 200 0
    sleep 0.5
    screenshot turned
    expect_changed_picture flown turned "moving the mouse did not turn the camera"

    xdotool key p
    sleep 0.5
    screenshot resumed
    sleep 1
    screenshot resumed-later
    expect_changed_picture resumed resumed-later "the solids did not move after the second P"

    xdotool key Escape
    for _ in $(seq 10); do
      kill -0 "$demo_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$demo_pid" 2>/dev/null && fail "the demo was still running a second after Escape"
    wait_for_demo
    [[ $status -eq 0 ]] || fail "exit status $status after Escape, expected 0"
    expect_exact_output ""
    ;;
  *)
    echo "unknown case: $case_name"
    exit 2
    ;;
esac
echo "PASS: $case_name"
