#!/usr/bin/env bash
# Only the platform layer knows Qt: no tracked C++ file outside platform/ and
# the tools around the book (tests/, bench/, fuzz/, content/generator/)
# includes a Qt header, nor a header of the platform that includes one,
# directly or through another (peer.h and the like are the platform's own).
# Run by CTest as lint_qt_includes.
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

# The platform's headers they reach, each with the first file that reaches it.
declare -A via=()
queue=()
platform_includes() {
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(platform\/[^"]*\)".*/\1/p' "$1"
}
for f in "${files[@]}"; do
    while IFS= read -r h; do queue+=("$h" "$f"); done < <(platform_includes "$f")
done
private=""
while [ ${#queue[@]} -gt 0 ]; do
    h=${queue[0]} from=${queue[1]}
    queue=("${queue[@]:2}")
    [ -z "${via[$h]:-}" ] && [ -f "$h" ] || continue
    via[$h]=$from
    if grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$h"; then
        private+="$from reaches $h, which includes a Qt header"$'\n'
        continue
    fi
    while IFS= read -r next; do queue+=("$next" "$h"); done < <(platform_includes "$h")
done
if [ -n "$private" ]; then
    printf '%s' "$private"
    echo
    echo "lint_qt_includes: platform headers that include Qt, reached from above the platform"
    echo "(above); keep such a header to the platform, or its Qt include in a source file."
    exit 1
fi
echo "lint_qt_includes: ${#files[@]} files above the platform layer include no Qt header," \
    "nor any of the ${#via[@]} platform headers they reach"
