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

"$test_env" true
check "$?" 0 "a passing command passes"
"$test_env" false
check "$?" 1 "a failing command fails"
"$test_env" sh -c 'case "$HOME" in "$STELVANE_TEST_ENV"/?*) exit 0 ;; esac; exit 1'
check "$?" 0 "STELVANE_TEST_ENV names the folder that holds HOME"

fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
for service in pulseaudio gnome-keyring-daemon; do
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
