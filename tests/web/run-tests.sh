#!/usr/bin/env bash
# The page's tests: Chromium and Firefox in one run, WebKitGTK in another beside it, each run's
# output held until it ends so the two do not interleave.
#
# WebKitGTK 2.50's content process now and then dies on a release assertion inside the library
# (SIGILL at a ud2 in libwebkit2gtk; its driver then says "session deleted because of page crash
# or hang"), at a rate of about one load in eighty-five on a quiet machine and more on a busy one.
# When WebKit's run fails that way, and only that way, it runs once more in a fresh browser and the
# death is reported; any other failure, or a second death, fails the tests.
set -uo pipefail
cd "$(dirname "$0")"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

ZUD_ENGINES=chromium,firefox node --test > "$out/others" 2>&1 &
others=$!
ZUD_ENGINES=webkit node --test > "$out/webkit" 2>&1 &
webkit=$!
wait "$others"; others_status=$?
wait "$webkit"; webkit_status=$?

cat "$out/others"
cat "$out/webkit"
if [ "$webkit_status" -ne 0 ] && grep -q 'page crash' "$out/webkit"; then
    echo "== webkit: its content process died (see above); WebKit's tests run once more in a fresh browser"
    ZUD_ENGINES=webkit node --test; webkit_status=$?
fi
[ "$others_status" -eq 0 ] && [ "$webkit_status" -eq 0 ]
