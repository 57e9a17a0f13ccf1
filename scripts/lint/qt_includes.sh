#!/usr/bin/env bash
# Only the platform layer knows Qt: no tracked C++ file outside platform/ and
# the tools around the book (tests/, bench/, fuzz/, content/generator/)
# includes a Qt header. Run by CTest as lint_qt_includes.
#
#   scripts/lint/qt_includes.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"
[ -e .git ] || { echo "lint_qt_includes: skipped, $root is not a git work tree"; exit 77; }
allowed='^(platform|tests|bench|fuzz|content/generator)/'
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | grep -Ev "$allowed" || true)
[ ${#files[@]} -gt 0 ] || { echo "lint_qt_includes: git lists no C++ files to check in $root"; exit 1; }
hits=$(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "${files[@]}" || true)
if [ -n "$hits" ]; then
    echo "$hits"
    echo
    echo "lint_qt_includes: Qt headers included above the platform layer (above);"
    echo "reach Qt through platform/ instead."
    exit 1
fi
echo "lint_qt_includes: ${#files[@]} files above the platform layer include no Qt header"
