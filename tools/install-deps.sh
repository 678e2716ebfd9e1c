#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
#   tools/install-deps.sh           what make and make test need
#   tools/install-deps.sh --run     only what building the reader needs (make run)
#   tools/install-deps.sh --fuzz    and clang 16 with libFuzzer and the sanitizer runtimes (make fuzz;
#                                   clang 16 is the first of Debian's to take std::source_location)
#   tools/install-deps.sh --bench   and Google Benchmark and less, which make bench measures beside the reader
#   tools/install-deps.sh --web     and Emscripten, Node with npm and three browser engines with their
#                                   WebDriver servers (Chromium and chromedriver, Firefox ESR, which
#                                   serves WebDriver's commands itself, and WebKitGTK's MiniBrowser with
#                                   WebKitWebDriver under Xvfb): the web edition, its tests and its
#                                   measurements (make web, make test-web, make bench-web)
set -euo pipefail
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libncurses-dev libvterm-dev
          libpng-dev libfreetype-dev fonts-pc tmux screen clang-format
          ansilove)  # the art archives' renderer, which the tests hold the exported art against
# The end-to-end tests also run the reader in xterm.js, under Node: Debian's nodejs and npm where
# the machine has no node of its own.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
case "${1:-}" in
    --run) packages=(cmake g++ make libncurses-dev) ;;
    --fuzz) packages+=(clang-16 libclang-rt-16-dev) ;;
    --bench) packages+=(libbenchmark-dev less) ;;
    --web) packages+=(emscripten chromium chromium-driver firefox-esr webkit2gtk-driver xvfb)
           # Any Node of 18 or later will do; Debian's comes when there is none.
           command -v npm > /dev/null || packages+=(nodejs npm) ;;
esac
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
[ "${1:-}" = --run ] && exit 0
# xterm.js for the end-to-end tests, at the versions package-lock.json pins; nothing is fetched
# while the tests run.
cd "$(dirname "$0")/.."
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error >/dev/null
fi
