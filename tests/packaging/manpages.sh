#!/usr/bin/env bash
# Renders each manual page as groff and as man would, and fails on any warning either prints.
#   manpages.sh PAGE...   (roff sources or their .gz)
set -euo pipefail
status=0
for page in "$@"; do
  warnings=$( {
    zcat -f "$page" | groff -man -ww -z
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >/dev/null
  } 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    status=1
  fi
done
exit $status
