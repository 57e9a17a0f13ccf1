#!/usr/bin/env bash
# Every palette's entries show their own colours on screen: each part opened
# with its menu shortcut, a pixel of each entry's ground read from the X
# server, rows from the top.
bin=$1
source "$(dirname "$0")/lib.sh"
trap 'xdotool keyup F1 F2 F3 F4 b 2>/dev/null || true; stop_book' EXIT
start_book "$bin"

G="128 128 128" S="192 192 192" W="255 255 255"
# key, palette caption, entries' left and width, row tops, colours by row.
rows="15 39 63 87 111 135 159 183 207 231 255 279 303 327"
part1_rows="15 39 63 87 111 135 159 184 208 232 256 280 304 328"
palettes=(
    "ctrl+F1|      1  부|6 91|$part1_rows|S G S G S G S G S G S G S G"
    "ctrl+F2|   2 부|8 85|$rows|S G S G S G S G S G S G S G"
    "ctrl+F3|      3  부|8 85|$rows|S G S G S G S G S G S G S G"
    "ctrl+F4|      4  부|6 91|$rows|S W S W S W S W S W S W S W"
    "ctrl+b|   편지/낙서|8 85|$rows|S W S W S W S W S W S W S W"
)
failures=0
for p in "${palettes[@]}"; do
    IFS='|' read -r key caption box tops colours <<<"$p"
    read -r left width <<<"$box"
    xdotool key --window "$main" "$key"
    xdotool keyup ctrl F1 F2 F3 F4 b
    palette=$(find_window "$pid" "$caption") || fail "no palette \"$caption\" after $key"
    # Drawn a moment after mapping.
    read -r qx qy _ _ < <(client_of "$palette")
    first=${colours%% *}
    wait_for test "$(pixel $(( qx + left + width - 3 )) $(( qy + 17 )))" = "${!first}" || true
    import -window root "${BOOK_E2E_SHOTS:-$work}/palette-${key#ctrl+}.png"
    read -ra want <<<"$colours"
    i=0
    for top in $tops; do
        # The entry's upper right corner: clear of its mark and caption.
        got=$(pixel $(( qx + left + width - 3 )) $(( qy + top + 2 )))
        [ "$got" = "${!want[i]}" ] || {
            echo "FAIL: \"$caption\" row $(( i + 1 )) is $got, not ${!want[i]} (${want[i]})" >&2
            failures=$(( failures + 1 ))
        }
        i=$(( i + 1 ))
    done
    main=$(find_window "$pid" "  별무리 정원 - 버슬 시집")
done
[ "$failures" = 0 ] || fail "$failures entries in the wrong colour"
echo "1 passed, 0 failed"
