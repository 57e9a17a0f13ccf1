#!/usr/bin/env bash
# Every tracked C++ file is laid out as clang-format 14 lays it out with the
# project's .clang-format. Run by CTest as lint_format; fix with
#   clang-format -i FILE...
#
#   scripts/lint/format.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"
# Another version lays out some constructs differently: the files would
# flip between the two.
fmt=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$fmt" ] || { echo "lint_format: clang-format is not installed (scripts/debian-packages.txt)"; exit 1; }
version=$("$fmt" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
[ "$version" = 14 ] || { echo "lint_format: $fmt is version ${version:-unknown}, not 14"; exit 1; }
# A source tree unpacked from an archive has no list of tracked files.
[ -e .git ] || { echo "lint_format: skipped, $root is not a git work tree"; exit 77; }
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || { echo "lint_format: git lists no C++ files in $root"; exit 1; }
if ! out=$("$fmt" --style=file --dry-run --Werror "${files[@]}" 2>&1); then
    bad=$(sed -n 's/^\(.*\.\(cpp\|h\)\):[0-9]*:[0-9]*: error:.*/\1/p' <<<"$out" | sort -u)
    head -n 40 <<<"$out"
    echo
    echo "lint_format: not laid out as clang-format 14 lays them out:"
    sed 's/^/    /' <<<"${bad:-$out}"
    echo "Fix with: clang-format -i" $bad
    exit 1
fi
echo "lint_format: ${#files[@]} files as clang-format 14 lays them out"
