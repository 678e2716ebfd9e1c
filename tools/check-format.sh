#!/usr/bin/env bash
# Fails when a C++ file under the given paths differs from what clang-format makes of it
# (.clang-format at the root), and names each such file. With no paths: every tracked C++ file.
#   tools/check-format.sh [PATH...]
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-$(command -v clang-format-14 || echo clang-format)}
if ! command -v "$clang_format" > /dev/null; then
    echo "check-format: $clang_format not found (tools/install-deps.sh installs clang-format)" >&2
    exit 1
fi
mapfile -t files < <(git ls-files -- "${@:-.}" | grep -E '\.(cpp|hpp)$' || true)
if [ ${#files[@]} -eq 0 ]; then
    echo "check-format: no C++ files under: ${*:-.}" >&2
    exit 1
fi
unformatted=()
for f in "${files[@]}"; do
    "$clang_format" --dry-run --Werror "$f" > /dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    printf 'not formatted (make format lays them out):\n' >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
