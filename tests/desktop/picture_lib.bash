# Shared by the desktop tests that look at the window's picture (sourced,
# so not a test itself): the headless runner's menu frame, and the check
# that a screenshot shows exactly that frame at the window's whole scale.
# Needs WORK and BUILD_DIR, and ImageMagick's convert and compare.

# Renders the menu frame with the headless runner into $WORK/menu.png.
DesktopRunnerMenu() {
    local runner=$BUILD_DIR/pelkodog-headless
    [ -x "$runner" ] || DesktopFail "no headless runner in $BUILD_DIR"
    "$runner" --data "$BUILD_DIR" --frames 2 --shot "1:$WORK/menu.png" >/dev/null ||
        DesktopFail "the headless runner failed"
}

# Checks that the area W x H + X + Y (device pixels) of screenshot $1 shows
# the runner's menu frame at the largest whole scale that fits, centred, on
# black, exactly (but for the rows of the chase animation, 115 to 128, which
# move). $2 names the check. Sets PICTURE_SCALE.
DesktopCheckMenu() {
    local shot=$1 what=$2 w=$3 h=$4 x=$5 y=$6
    local scale=$((w / 176 < h / 220 ? w / 176 : h / 220))
    [ "$scale" -ge 1 ] || DesktopFail "$what: the window is smaller than the picture (${w}x$h)"
    PICTURE_SCALE=$scale
    local left=$((x + (w - 176 * scale) / 2)) top=$((y + (h - 220 * scale) / 2))
    convert "$WORK/menu.png" -scale "$((scale * 100))%" "$WORK/menu-scaled.png"
    local band rows from differing
    for band in "0 115" "129 91"; do
        read -r from rows <<<"$band"
        convert "$shot" -crop "$((176 * scale))x$((rows * scale))+$left+$((top + from * scale))" +repage \
            "$WORK/window-band.png"
        convert "$WORK/menu-scaled.png" -crop "$((176 * scale))x$((rows * scale))+0+$((from * scale))" +repage \
            "$WORK/frame-band.png"
        differing=$(compare -metric AE "$WORK/window-band.png" "$WORK/frame-band.png" null: 2>&1)
        [ "${differing%%.*}" = 0 ] ||
            DesktopFail "$what: $differing pixels of frame rows $from to $((from + rows - 1)) differ from the menu at scale $scale"
    done
    # The border around the picture is black.
    local border
    border=$(convert "$shot" -crop "${w}x$h+$x+$y" +repage -fill black -draw \
        "rectangle $((left - x)),$((top - y)) $((left - x + 176 * scale - 1)),$((top - y + 220 * scale - 1))" \
        -format "%[fx:maxima]" info:)
    awk -v b="$border" 'BEGIN { exit !(b == 0) }' || DesktopFail "$what: the border around the picture is not black"
    echo "$what: the menu frame exactly, at scale $scale in ${w}x$h"
}

# Finds the runner's menu frame at whole scale $2 in screenshot $1 (where a
# compositor placed the window, which no tool tells): PICTURE_X and
# PICTURE_Y, the picture's top-left corner; fails when it is nowhere.
DesktopFindMenu() {
    local shot=$1 scale=$2 found
    convert "$WORK/menu.png" -scale "$((scale * 100))%" "$WORK/menu-scaled.png"
    convert "$WORK/menu-scaled.png" -crop "$((176 * scale))x1+0+0" +repage -depth 8 rgb:"$WORK/menu-row.rgb"
    convert "$shot" -depth 8 rgb:"$WORK/shot.rgb"
    found=$(python3 - "$WORK/shot.rgb" "$WORK/menu-row.rgb" "$(identify -format %w "$shot")" <<'PY'
import sys
shot, row, width = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read(), int(sys.argv[3])
stride = width * 3
for y in range(len(shot) // stride):
    x = shot.find(row, y * stride, (y + 1) * stride)
    if x >= 0 and (x - y * stride) % 3 == 0:
        print((x - y * stride) // 3, y)
        break
PY
)
    [ -n "$found" ] || DesktopFail "the menu frame at scale $scale is nowhere in $shot"
    read -r PICTURE_X PICTURE_Y <<<"$found"
}
