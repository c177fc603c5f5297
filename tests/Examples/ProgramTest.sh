#!/usr/bin/env bash
# Runs the built demo as a user meets it and checks what it prints and its
# exit status. Usage: ProgramTest.sh <demo> <close-request helper> <case>
set -uo pipefail

demo=$1
send_close_request=$2
case_name=$3
title="Quarn Collisions Example"
output=$(mktemp)
trap 'rm -f "$output"' EXIT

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
  *)
    echo "unknown case: $case_name"
    exit 2
    ;;
esac
echo "PASS: $case_name"
