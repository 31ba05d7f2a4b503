#!/bin/sh
# Debian's own checks on the newest package in the folder $1: lintian must find no
# error and no warning, no hardening flag missing from the executables and no
# override left that silences nothing (those tags are only informational, so they are
# looked for by name). Overrides are listed with the rest, so that a reader sees what
# was set aside.
set -eu
deb=$(ls -t "$1"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "no package in $1"; exit 1; }
echo "lintian $deb"
status=0
report=$(lintian --fail-on error,warning --display-info --show-overrides \
  --tag-display-limit 0 "$deb" 2>&1) || status=$?
[ -z "$report" ] || printf '%s\n' "$report"
if printf '%s\n' "$report" | grep -q '^I: [^ ]*: hardening-'; then
  echo "an executable lacks a hardening flag"
  status=1
fi
if printf '%s\n' "$report" | grep -q '^I: [^ ]*: unused-override '; then
  echo "an override silences nothing: take it out of packaging/debian/lintian-overrides"
  status=1
fi
exit $status
