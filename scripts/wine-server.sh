#!/usr/bin/env bash
# Starts or stops the one wineserver the Windows tests share.
# Usage: scripts/wine-server.sh start|stop <prefix>
# start makes the prefix once (wineboot -i) and leaves a persistent
# wineserver running in it; stop ends that server.
set -euo pipefail
mkdir -p "$2"
export WINEPREFIX=$(cd "$2" && pwd) WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
case $1 in
  start)
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
      wineboot -i </dev/null >/dev/null 2>&1
      # The server that made the prefix lingers a few seconds; a second one
      # could not start beside it.
      wineserver -w
    fi
    # The server and Wine's own services (started here by wineboot) live on
    # after this script; with its output they would hold the caller's pipe
    # open, and CTest would wait for them. A server still running in the
    # prefix (a run that was not stopped) serves as well.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wineboot </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    ;;
  *)
    echo "usage: $0 start|stop <prefix>" >&2
    exit 2
    ;;
esac
