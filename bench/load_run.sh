#!/usr/bin/env bash
# Throughput of the stand-in under load: 50 clients reading (wrk, kept-alive connections, one REST
# read of a member's households) while 8 slow readers each take an 8 MiB file a few kilobytes at a
# time. Two stand-ins side by side in one run, in turns (A B A B …), so both see the same machine:
# this tree's and another tree's (default /work/main, its build folder's binary).
#
#   bench/load_run.sh [other tree] [rounds]
#
# Prints each round's answered reads a second (2xx; refusals of a caller's surplus, 503, apart) and
# the ratio of the sums (this tree / the other).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
other=$(cd "${1:-/work/main}" && pwd)
rounds=${2:-3}
seconds=${KIVELO_LOAD_SECONDS:-15}
command -v wrk >/dev/null || { echo "load_run: wrk is missing (scripts/setup installs it)" >&2; exit 2; }
work=$(mktemp -d /tmp/kivelo-load-XXXXXX)
envs=("$work/this.env" "$work/other.env")
trees=("$root" "$other")
stop() {
  for i in 0 1; do KIVELO_BUILD_DIR="${trees[$i]}/build" "${trees[$i]}/scripts/backend" stop --env-file "${envs[$i]}" >/dev/null 2>&1 || true; done
  rm -rf "$work"
}
trap stop EXIT
for i in 0 1; do
  KIVELO_BUILD_DIR="${trees[$i]}/build" "${trees[$i]}/scripts/backend" start --test --env-file "${envs[$i]}" >/dev/null
done

# One stand-in's figure: requests a second of the 50 readers while the 8 slow ones read.
measure() {
  local env=$1
  (
    set -a
    # shellcheck disable=SC1090
    . "$env"
    set +a
    token=$(curl -s -X POST "$KIVELO_BACKEND_URL/test/v1/session" -H 'Content-Type: application/json' \
      -d '{"email":"alice@kivelo.test"}' | python3 -c 'import json,sys; print(json.load(sys.stdin)["access_token"])')
    python3 - "$KIVELO_BACKEND_URL" <<'PY' >/dev/null
import base64, json, sys, urllib.request
url = sys.argv[1]
body = json.dumps({"name": "load.bin", "content": base64.b64encode(b"l" * (8 << 20)).decode()}).encode()
urllib.request.urlopen(urllib.request.Request(url + "/test/v1/release/file", body, {"Content-Type": "application/json"}))
PY
    python3 - "$KIVELO_BACKEND_URL" "$seconds" <<'PY' &
import socket, sys, threading, time, urllib.parse
url = urllib.parse.urlparse(sys.argv[1]); until = time.time() + float(sys.argv[2]) + 2
def slow():
    while time.time() < until:
        s = socket.create_connection((url.hostname, url.port))
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16384)
        s.sendall(b"GET /releases/files/load.bin HTTP/1.1\r\nHost: load\r\nConnection: close\r\n\r\n")
        while time.time() < until:
            if not s.recv(4096): break
            time.sleep(0.1)
        s.close()
threads = [threading.Thread(target=slow) for _ in range(8)]
[t.start() for t in threads]; [t.join() for t in threads]
PY
    slow=$!
    sleep 1
    wrk -t 4 -c 50 -d "${seconds}s" -H "apikey: $KIVELO_BACKEND_ANON_KEY" -H "Authorization: Bearer $token" \
      "$KIVELO_BACKEND_URL/rest/v1/groups?select=id,name" |
      awk '/requests in/ { n = $1; t = $4 + 0 } /Non-2xx/ { bad = $5 } END { printf "%.0f %.0f\n", (n - bad) / t, bad / t }'
    wait "$slow"
  )
}

echo "| round | this tree: 2xx/s, other/s | $other: 2xx/s, other/s |"
echo "|---|---|---|"
sum_this=0 sum_other=0
for r in $(seq "$rounds"); do
  read -r a a_bad < <(measure "${envs[0]}")
  read -r b b_bad < <(measure "${envs[1]}")
  echo "| $r | $a, $a_bad | $b, $b_bad |"
  sum_this=$(awk -v s="$sum_this" -v a="$a" 'BEGIN { print s + a }')
  sum_other=$(awk -v s="$sum_other" -v b="$b" 'BEGIN { print s + b }')
done
awk -v a="$sum_this" -v b="$sum_other" 'BEGIN { printf "ratio (this / other): %.3f\n", a / b }'
echo "load: $(uptime)"
