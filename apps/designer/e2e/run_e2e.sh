#!/usr/bin/env bash
# End-to-end run of the designer under a virtual X server, driven by real
# mouse and key events:
#   run_e2e.sh <dravik> <helper> <this folder> <build folder>
# A blank project is written, the program starts on it, a box, a line, a
# filled ellipse and an LCD text are drawn with the palette and the mouse (the
# text typed right after drawing it), the box is moved and the position bar
# read, the move undone and redone with the keys right after a palette click;
# a second form gets a filled ellipse and two linked lines, one of them
# resized by its grip with the other's end following; the first form (not on
# screen) moves behind it, is saved as a form file and loaded back as a
# third form and drawn on, all through the program's own dialogs; a fourth form's two
# titled menus exchange numbers by the text/menu panel's button; the
# project is saved with Ctrl+S, the window closes and the program starts again
# on the file. Both times the code window's "To Clipboard" text must equal the
# hand-written BASIC. Screenshots land in the build folder.
set -euo pipefail

if [ -z "${DVK_E2E_INNER:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env DVK_E2E_INNER=1 "$0" "$@"
fi

dravik=$1
helper=$2
src=$3
build=$4

# shellcheck source-path=SCRIPTDIR source=e2e_common.sh
source "$src/e2e_common.sh"
"$helper" options 240 128 || fail "cannot write the option file"
project=$work/blank.dvk
"$helper" blank "$project" || fail "cannot write the blank project"

# Opens the code window, presses "To Clipboard" with the mouse and checks the
# text the clipboard holds against the expected BASIC (or the file given).
check_code() {
  local run=$1 expected=${2:-$src/expected.bas} main code geometry width height x y
  main=$(find_window 'blank.dvk - Dravik') || fail "run $run: no main window"
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers ctrl+w
  code=$(find_window 'Real-Time Code Generation') || fail "run $run: no code window"
  eval "$(xdotool getwindowgeometry --shell "$code")"
  width=$WIDTH
  height=$HEIGHT
  # Buttons of 90 x 24 with gaps of 5, the block's right edge 5 from the
  # client's right, their bottoms 5 above the client's bottom.
  x=$((width - 5 - 3 * 90 - 2 * 5 + 45))
  y=$((height - 5 - 12))
  xdotool mousemove --window "$code" "$x" "$y" click 1
  # A regeneration deferred by the 2000 ms rule is served within 2700 ms:
  # the screenshot then shows the window's text current.
  sleep 3
  "$helper" clipboard "$work/clip$run.bas" "$build/dravik-e2e-run$run.png" ||
    fail "run $run: nothing on the clipboard"
  cmp "$work/clip$run.bas" "$expected" || {
    od -c "$work/clip$run.bas" | head -20 >&2
    fail "run $run: the clipboard text is not the expected BASIC"
  }
  xdotool key --clearmodifiers ctrl+w  # closes the code window again
}

# The palette is the frame's left column: buttons of 26 pixels, 2 apart, from
# 6 below its top, 6 in from its left; its top is the view's, below the menu
# and the tool bar.
palette_top=49
tool() {  # <row of the palette>
  xdotool mousemove --window "$main" 19 $((palette_top + 6 + $1 * 28 + 13)) click 1
  sleep 0.2
}
TOOL_SELECT=0 TOOL_LINE=1 TOOL_BOX=2 TOOL_FBOX=3 TOOL_TEXT=4 TOOL_FCIRCLE=6 TOOL_MENU=7
# The grid (5 dots) catches every corner, so a pixel off does not matter.
drag() {  # <tool> <x1> <y1> <x2> <y2> in dots
  tool "$1"
  xdotool mousemove --window "$main" "$(px "$2")" "$(py "$3")" mousedown 1
  sleep 0.1
  xdotool mousemove --window "$main" "$(px $((($2 + $4) / 2)))" "$(py $((($3 + $5) / 2)))"
  sleep 0.1
  xdotool mousemove --window "$main" "$(px "$4")" "$(py "$5")"
  sleep 0.1
  xdotool mouseup 1
  sleep 0.3
}

# ---- First run: draw, save with Ctrl+S, check the code, close.
"$dravik" "$project" &
pid=$!
main=$(find_window 'blank.dvk - Dravik') || fail "run 1: the program shows no window"
before=$(md5sum < "$project")
xdotool windowfocus --sync "$main"
sleep 0.5
drag $TOOL_BOX 10 10 100 50
drag $TOOL_LINE 5 60 125 60
drag $TOOL_FCIRCLE 150 20 200 50
# The LCD text: typed right after it is drawn, without a click, goes into it.
drag $TOOL_TEXT 10 90 80 115
xdotool type --delay 50 'OK'
sleep 0.8
# The box is chosen by a click on its edge and moved by its centre mark 10
# dots right and 5 down; the position bar then shows its new rectangle. Each
# field is read as a user reads it: double-clicked, its text selected.
tool $TOOL_SELECT
xdotool mousemove --window "$main" "$(px 50)" "$(py 10)" click 1
sleep 0.3
xdotool mousemove --window "$main" "$(px 55)" "$(py 30)"
sleep 0.2
xdotool mousedown 1
sleep 0.1
xdotool mousemove --window "$main" "$(px 60)" "$(py 33)"
sleep 0.1
xdotool mousemove --window "$main" "$(px 65)" "$(py 35)"
sleep 0.1
xdotool mouseup 1
sleep 0.3
read_bar() {
  bar=
  for x in 81 140 211 270 352 410; do  # left, right, top, bottom, width, height
    xdotool mousemove --window "$main" "$x" 686 click --repeat 2 1
    sleep 0.2
    bar="$bar $("$helper" selection)"
  done
}
read_bar
[ "$bar" = " 20 110 15 55 91 41" ] || fail "the position bar shows$bar after the move"
# Keys right after a palette click act on the page: Ctrl+Z undoes the move
# once, Ctrl+Y redoes it.
tool $TOOL_SELECT
xdotool key ctrl+z
sleep 0.3
read_bar
[ "$bar" = " 10 100 10 50 91 41" ] || fail "the position bar shows$bar after Ctrl+Z"
tool $TOOL_SELECT
xdotool key ctrl+y
sleep 0.3
read_bar
[ "$bar" = " 20 110 15 55 91 41" ] || fail "the position bar shows$bar after Ctrl+Y"
"$helper" clipboard /dev/null "$build/dravik-e2e-drawn.png" || true

# A second form "B" (Ctrl+Q and the form-name dialog) with a filled ellipse.
xdotool key --clearmodifiers ctrl+q
dialog 'Form Setting' || fail "Ctrl+Q opened no form-name dialog"
xdotool type --delay 50 'B'
xdotool key Return
sleep 0.5
drag $TOOL_FCIRCLE 150 80 200 110
# Two lines meeting at (60,20), chosen with a rubber band and linked from the
# page's context menu (its 14th item); the grid is switched off (Ctrl+G, its
# check box, OK), so that the drag shows the very rectangle the release
# records; the first line's right end is then dragged by its grip to the
# pixel of (80,40), off the grid the dot (79,39), and the second line's end
# goes with it.
drag $TOOL_LINE 10 20 60 20
drag $TOOL_LINE 110 50 60 20
drag $TOOL_SELECT 5 10 120 60
xdotool mousemove --window "$main" "$(px 130)" "$(py 70)" click 3
sleep 0.5
for _ in $(seq 1 14); do xdotool key Down; done
xdotool key Return
sleep 0.3
xdotool key --clearmodifiers ctrl+g
grid=$(find_window 'Grid Setting') || fail "Ctrl+G opened no grid dialog"
xdotool mousemove --window "$grid" 20 18 click 1
sleep 0.2
xdotool mousemove --window "$grid" 172 72 click 1
sleep 0.3
xdotool windowfocus --sync "$main"
xdotool mousemove --window "$main" "$(px 35)" "$(py 20)" click 1
sleep 0.3
# The grip below the end (a line's grips stand 7 pixels above and below it).
xdotool mousemove --window "$main" "$(px 60)" $(($(py 20) + 6))
sleep 0.2
xdotool mousedown 1
sleep 0.1
xdotool mousemove --window "$main" "$(px 70)" "$(py 30)"
sleep 0.1
xdotool mousemove --window "$main" "$(px 80)" "$(py 40)"
sleep 0.1
xdotool mouseup 1
sleep 0.3
# Form1, not on screen, moves one place later: its tab clicked (the tabs
# are 55 x 29 at x 793, from y 58, 54 apart), then the form bar's right arrow.
tab() { echo $((TAB_TOP + 15 + $1 * TAB_PITCH)); }
xdotool mousemove --window "$main" 821 "$(tab 0)" click 1
sleep 0.3
xdotool mousemove --window "$main" 729 64 click 1
eventually grep -q '^Form0Name=B' "$DRAVIK_PROGRAM_DIR/prj0/CurrentProj.ini" ||
  fail "the form bar's arrow did not move Form1"
# Save Form from Form1's tab menu (second item from the bottom) through the
# file dialog, then Load Form (Ctrl+Shift+Q) of that file as a third form "C".
form=$work/form1.dkf
xdotool mousemove --window "$main" 821 "$(tab 1)" click 3
sleep 0.5
xdotool key Up Up Return
dialog 'Save the Form "Form1"' || fail "Save Form opened no file dialog"
xdotool type --delay 20 "$form"
xdotool key Return
eventually test -s "$form" || fail "Save Form wrote no file"
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+shift+q
dialog 'Load Form' || fail "Ctrl+Shift+Q opened no file dialog"
xdotool type --delay 20 "$form"
xdotool key Return
dialog 'Form Setting' || fail "Load Form asked no name"
xdotool key ctrl+a
xdotool type --delay 50 'C'
xdotool key Return
eventually grep -q '^Form2Name=C' "$DRAVIK_PROGRAM_DIR/prj0/CurrentProj.ini" ||
  fail "Load Form added no form C"
"$helper" clipboard /dev/null "$build/dravik-e2e-forms.png" || true
# The loaded form takes a drawing, though the pointer last left B over a
# chosen line's grip: a filled box in C's empty corner shows black, and
# Ctrl+Z takes it away again.
black_at() {  # <dot x> <dot y>
  "$helper" screenshot "$work/c.png" && [ "$("$helper" pixel "$work/c.png" "$(px "$1")" "$(py "$2")")" = 000000 ]
}
drag $TOOL_FBOX 150 70 200 110
eventually black_at 165 80 || fail "a drag on the loaded form drew nothing"
tool $TOOL_SELECT
xdotool key ctrl+z
sleep 0.3
black_at 165 80 && fail "Ctrl+Z left the box on the loaded form"
# A fourth form "M": two menus titled as drawn (grid off: from the dots (9,9)
# and (9,59)), chosen by a rubber band and exchanged by the text/menu panel's
# button (149,135, 150 x 22); one Ctrl+Z gives the numbers back.
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+q
dialog 'Form Setting' || fail "Ctrl+Q opened no form-name dialog"
xdotool type --delay 50 'M'
xdotool key Return
sleep 0.5
drag $TOOL_MENU 10 10 100 40
xdotool type --delay 50 'Aa'
drag $TOOL_MENU 10 60 100 90
xdotool type --delay 50 'Bb'
sleep 0.8
drag $TOOL_SELECT 5 5 120 95
xdotool mousemove --window "$main" 224 146 click 1
sleep 0.5
check_code x <(sed '/MENU/y/01/10/' "$src/expected.bas")
tool $TOOL_SELECT
xdotool key ctrl+z
sleep 0.3
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+s
saved() { [ "$(md5sum < "$project")" != "$before" ]; }
eventually saved || fail "Ctrl+S did not save the project"
check_code 1
close_program 'blank.dvk - Dravik'
[ ! -s "$work/ui.log" ] || fail "run 1: the program asked questions"
grep -q '^UComplete=1' "$DRAVIK_PROGRAM_DIR/prj0/CurrentProj.ini" ||
  fail "the slot was not marked complete"

# ---- Second run on the saved file: the same code.
"$dravik" "$project" &
pid=$!
check_code 2
close_program 'blank.dvk - Dravik'

[ ! -s "$work/ui.log" ] || fail "the program asked questions"
echo "e2e: passed; screenshots in $build"
