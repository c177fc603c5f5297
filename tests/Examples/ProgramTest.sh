#!/usr/bin/env bash
# Runs the built demo as a user meets it and checks what it prints and its
# exit status. Usage: ProgramTest.sh <demo> <close-request helper> <case>
set -uo pipefail

demo=$1
send_close_request=$2
case_name=$3
title="Quarn Collisions Example"
output=$(mktemp)
shots=$(mktemp -d)
trap 'rm -rf "$output" "$shots"' EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output ---"
  cat "$output"
  exit 1
}

expect_exact_output() {
  local expected=$1
  local actual
  actual=$(cat "$output"; echo x)
  [[ "${actual%x}" == "$expected" ]] || fail "expected output $(printf %q "$expected"), got $(printf %q "${actual%x}")"
}

# Starts the demo in the background and waits for its window to be mapped.
start_demo() {
  "$demo" >"$output" 2>/dev/null &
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

case "$case_name" in
  no-display)
    env -u DISPLAY -u WAYLAND_DISPLAY "$demo" >"$output" 2>/dev/null
    status=$?
    [[ $status -eq 1 ]] || fail "exit status $status, expected 1"
    expect_exact_output $'Fatal Error: Failed to initialize GLFW\n'
    ;;
  no-opengl-2)
    MESA_GL_VERSION_OVERRIDE=1.5 "$demo" >"$output" 2>/dev/null
    status=$?
    [[ $status -eq 1 ]] || fail "exit status $status, expected 1"
    expect_exact_output $'Fatal Error: OpenGL 2.0 is required to run this application\n'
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
    # From the start at the box's centre only a few solids are in view; the
    # camera backs out to its limit at z = 390, from where most of the box is.
    xdotool keydown s
    sleep 5.5
    xdotool keyup s
    screenshot overview
    for colour in 00FF00:green FF0000:red FFFF00:yellow 0000FF:blue; do
      count=$(pixels_of overview "${colour%%:*}")
      [[ $count -gt 100 ]] || fail "only $count ${colour#*:} pixels on the screen"
    done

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
