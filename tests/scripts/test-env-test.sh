#!/usr/bin/env bash
# scripts/test-env passes the command's exit status on, marks its private folder, and refuses
# to run the command, showing the service's own log, when a service does not come up.
set -uo pipefail
test_env=$1
failures=0
check() {
  if [ "$1" != "$2" ]; then
    echo "FAILED: $3 (got '$1', want '$2')"
    failures=$((failures + 1))
  fi
}

# One run: the exit status passes through, and STELVANE_TEST_ENV names the folder with HOME.
"$test_env" sh -c 'case "$HOME" in "$STELVANE_TEST_ENV"/?*) exit 3 ;; esac; exit 4'
check "$?" 3 "the command's status passes through and the marker names the folder with HOME"
# DISPLAY names the private X server.
display=$("$test_env" sh -c 'printf %s "$DISPLAY"')
check "$(grep -c '^:[0-9][0-9]*$' <<<"$display")" 1 "DISPLAY names a local display"

fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
for service in Xvfb pulseaudio gnome-keyring-daemon; do
  mkdir -p "$fake/$service"
  printf '#!/bin/sh\necho "cannot open the device: no such thing" >&2\nexit 1\n' >"$fake/$service/$service"
  chmod +x "$fake/$service/$service"
  output=$(PATH="$fake/$service:$PATH" "$test_env" touch "$fake/ran" 2>&1)
  check "$?" 1 "test-env fails without $service"
  check "$([ -e "$fake/ran" ] && echo ran)" "" "the command does not run without $service"
  check "$(grep -c "$service did not start" <<<"$output")" 1 "the failure names $service"
  check "$(grep -c "cannot open the device: no such thing" <<<"$output")" 1 "the failure shows the log of $service"
done

[ "$failures" -eq 0 ] && echo "test-env: all checks passed"
exit "$((failures > 0))"
