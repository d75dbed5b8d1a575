#!/usr/bin/env bash
# Takes the screenshots of the operator's guide from a built player.
#
#   take-screenshots.sh [--grid] PATH/TO/noctiva [OUT_DIR]
#
# Starts the player under a private Xvfb display (and, when pulseaudio is installed, with the
# private sound server of scripts/with-sound-server.sh, so a track is really on air), with a
# temporary data folder (NOCTIVA_HOME) holding a small tagged Master list, jingles, a schedule
# entry, presets and a note. It then opens each window, menu and tab with xdotool and saves one
# PNG per `shot` line below into OUT_DIR (default: docs/help/images). The player runs with a
# temporary home folder too, so nothing of the operator's own data or settings is touched; the
# temporary folders and both servers are removed at the end.
#
# Widgets inside the window cannot be found by name from outside, so the side panel's tabs, the
# first Master row and two buttons are clicked at positions in the main window (LAYOUT below,
# each overridable from the environment). After a change of the window's layout, run once with
# --grid: it saves the main window with a 10/50-pixel grid to /tmp/noctiva-layout-grid.png and
# stops, so the positions can be read off and set here (not off the saved shots: those have a
# title bar drawn above the window).
#
# Needs: Xvfb, xdotool, ffmpeg (x11grab, lavfi, libmp3lame, drawtext), iconv; fc-match and the
# DejaVu fonts for the title bars. Check the result with
#   python3 docs/help/tools/check-help.py --require-images
set -euo pipefail

# LAYOUT: pixel positions inside the main window (its client area, top-left is 0,0).
: "${MENU_BAR_AT:=27,9}"           # the first menu title, "Файл"
: "${SIDE_TAB_FIRST_AT:=507,128}"  # the side panel's first tab, "Проводник"
: "${SIDE_TAB_STEP:=40}"           # distance between two side tabs, left to right
: "${MASTER_ROW_FIRST_AT:=150,169}" # the middle of Master's first row
: "${MASTER_ROW_STEP:=17}"         # distance between two Master rows
: "${EDIT_SCHEDULE_AT:=638,186}"   # "Изменить расписание..." on the schedule tab
: "${MORE_FX_AT:=638,467}"         # "Дополнительно..." on the equaliser tab
: "${EXPLORER_MUSIC_AT:=541,187}"  # the expand arrow of "Музыка" in the home folder (collapsed)

grid=0
if [ "${1:-}" = "--grid" ]; then
    grid=1
    shift
fi
if [ $# -lt 1 ] || [ ! -x "$1" ]; then
    echo "usage: $0 [--grid] PATH/TO/noctiva [OUT_DIR]" >&2
    echo "       PATH/TO/noctiva must be the built player (for example build/src/app/noctiva)" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)

# A real output device lets the main window show a track on air, its time and its spectrum.
if [ -z "${NOCTIVA_SOUND_SERVER:-}" ] && command -v pulseaudio >/dev/null 2>&1 &&
    [ -f "$repo/scripts/with-sound-server.sh" ]; then
    exec bash "$repo/scripts/with-sound-server.sh" "$0" "$@"
fi

player=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
out=${2:-$here/../images}
mkdir -p "$out"
out=$(cd "$out" && pwd)

missing=()
for tool in Xvfb xdotool ffmpeg iconv; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "take-screenshots: missing ${missing[*]} (Debian: apt-get install xvfb xdotool ffmpeg)" >&2
    exit 2
fi

work=$(mktemp -d /tmp/noctiva-shots.XXXXXX)
xvfb_pid=""
player_pid=""
# Runs at exit under `set -e`: a killed process's status from wait (143) must not end the
# cleanup before the display and the folder are gone, nor become the script's status.
stop_process() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    local status=$?
    stop_process "$player_pid"
    stop_process "$xvfb_pid"
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

# ---------------------------------------------------------------------------------------------
# The data folder: a short Master list of tagged MP3 files, and a profile that puts it on air.

home=$work/home
user=$work/user # the player's home folder: the Explorer tab starts there, its settings stay here
music=$user/Музыка
lists=$user/Плейлисты
mkdir -p "$home"/{Profile,Presets/{Equalizer,Crossfade,Jingles,Schedule,Reverb,Flanger,Echo,Gargle},Report,Txt,Temp,Database}
mkdir -p "$music" "$lists"

# Text in the Windows Cyrillic code page, cut or padded with zero bytes to the field's width.
cp1251_field() {
    local bytes
    bytes=$(printf '%s' "$1" | iconv -f UTF-8 -t CP1251 | head -c "$2")
    printf '%s' "$bytes"
    head -c $(($2 - $(printf '%s' "$bytes" | wc -c))) /dev/zero
}

# Appends an ID3v1 tag (title, artist, album, year, comment; genre 12 "Other").
id3v1() {
    {
        printf 'TAG'
        cp1251_field "$2" 30
        cp1251_field "$3" 30
        cp1251_field "$4" 30
        cp1251_field "$5" 4
        cp1251_field "$6" 30
        printf '\014'
    } >>"$1"
}

# number|artist|title|seconds|comment|tone (Hz)
tracks=(
    "01|Белые ночи|Над Невой|185||220"
    "02|Оркестр Ветра|Рассвет|212||262"
    "03|Марина Лесная|Тёплый город|198||294"
    "04|Пекарня Колос|Свежий хлеб|30|реклама|330"
    "05|Северный квартет|Дорога домой|241||349"
    "06|Noctiva FM|Позывной|9|джингл|392"
    "07|Ирина Светлова|Песня о лете|176||440"
    "08|Группа Маяк|Осенний вальс|224||494"
)
declare -A path # track number -> file
printf '#EXTM3U\r\n' >"$home/Profile/Default.m3u"
for t in "${tracks[@]}"; do
    IFS='|' read -r n artist title seconds comment tone <<<"$t"
    file="$music/$artist - $title.mp3"
    path[$n]=$file
    # A tone over pink noise, so the spectrum shows a full row of bars.
    ffmpeg -loglevel error -nostdin -f lavfi \
        -i "anoisesrc=color=pink:amplitude=0.25:sample_rate=22050:duration=$seconds" \
        -f lavfi -i "sine=frequency=$tone:sample_rate=22050:duration=$seconds" \
        -filter_complex amix=inputs=2 -ac 1 -c:a libmp3lame -b:a 48k -id3v2_version 0 \
        -map_metadata -1 -y "$file"
    id3v1 "$file" "$title" "$artist" "Сборник" "2026" "$comment"
    printf '#EXTINF:%s,%s - %s\r\n%s\r\n' "$seconds" "$artist" "$title" "$file" \
        >>"$home/Profile/Default.m3u"
done
printf '#EXTM3U\r\n#EXTINF:212,Оркестр Ветра - Рассвет\r\n%s\r\n' "${path[02]}" >"$lists/Утро.m3u"
printf '#EXTM3U\r\n#EXTINF:224,Группа Маяк - Осенний вальс\r\n%s\r\n' "${path[08]}" >"$lists/Вечер.m3u"
printf '%s\r\n%s\r\n' "$lists/Вечер.m3u" "$lists/Утро.m3u" >"$home/Profile/Default.hst"
printf '%s\r\n%s\r\n%s\r\n' "$(date -d tomorrow +%d.%m.%Y)" "9:00:00" "$lists/Утро.m3u" \
    >"$home/Presets/Schedule/Default.sdl"
# A note for the third track; the notes file is named after the track's full path.
note_name=$(printf '%s' "${path[03]%.mp3}.txt" | tr '/:' '__')
printf 'Анонс: новая песня Марины Лесной.\r\nПосле трека — прогноз погоды.\r\n' >"$home/Txt/$note_name"
# Music: mix 5.0 s, fade 3.0 s; advert: mix 1.0 s, fade 2.0 s; jingle: mix 0.5 s, no fade.
# Each entry: mix and fade as little-endian floats, their two switches, two spare bytes.
crossfade=$(printf %s 0000A040 00004040 0101 0000 0000803F 00000040 0101 0000 0000003F 00000000 0100 0000)
# Ten band gains, little-endian int32: +3 +2 +1 0 -1 0 +1 +2 +3 +2 dB.
eq=$(printf %s 03000000 02000000 01000000 00000000 FFFFFFFF 00000000 01000000 02000000 03000000 02000000)
printf '[Equalizer]\r\nSettings=%s\r\n' "$eq" >"$home/Presets/Equalizer/Рок.eqp"
printf '[Crossfade]\r\nSettings=%s%s\r\n' 000000000000000000000000 "$crossfade" \
    >"$home/Presets/Crossfade/Эфир.crp"
cat >"$home/Profile/Default.prf" <<EOF
[Explorer]
Path=$music
[Equalizer]
Settings=$eq
On=1
LastPreset=Default
[Compressor]
Gain=6
[Crossfade]
Settings=$crossfade
LastPreset=Эфир
[Jingles]
Path1=${path[06]}
Path2=${path[04]}
[QuietDetection]
On=1
Interval=2
Action=2
List=
[Options]
PlaylistCenter=0
Report=1
ID_A=реклама
ID_J=джингл
TimeShowType=0
JinglVolume=80
Break1=1
AutoupdateTag=0
NotesReadTag=0
[TimeTable]
ScheduleState=1
StartImmediately=0
UseDate=1
EOF
sed -i 's/$/\r/' "$home/Profile/Default.prf"

# ---------------------------------------------------------------------------------------------
# The display and the player.

display=""
for n in $(seq 91 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=:$n
        break
    fi
done
[ -n "$display" ] || { echo "take-screenshots: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 1 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done

HOME=$user XDG_CONFIG_HOME=$user/.config NOCTIVA_HOME=$home/ LANG=ru_RU.UTF-8 \
    "$player" >"$work/player.log" 2>&1 &
player_pid=$!

# Visible top-level windows of the player, one id a line.
windows() { xdotool search --onlyvisible --pid "$player_pid" '' 2>/dev/null | sort -u || true; }

main=""
for _ in $(seq 1 100); do
    main=$(xdotool search --onlyvisible --pid "$player_pid" --name '^Noctiva' 2>/dev/null | head -n 1 || true)
    [ -n "$main" ] && break
    kill -0 "$player_pid" 2>/dev/null || { cat "$work/player.log" >&2; exit 1; }
    sleep 0.1
done
[ -n "$main" ] || { echo "take-screenshots: the main window did not appear" >&2; exit 1; }

geometry() { # window id -> "x y w h"
    # shellcheck disable=SC2034 # getwindowgeometry --shell also sets WINDOW and SCREEN
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

park_mouse() { xdotool mousemove 1279 899; }

font=$(fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null || true)

# Saves the screen area that covers all given windows as NAME.png. Xvfb has no window manager,
# so the first window's title is drawn above the picture as a plain title bar.
grab() {
    local name=$1 x0=99999 y0=99999 x1=0 y1=0 x y w h title filter
    shift
    for id in "$@"; do
        read -r x y w h <<<"$(geometry "$id")"
        ((x < x0)) && x0=$x
        ((y < y0)) && y0=$y
        ((x + w > x1)) && x1=$((x + w))
        ((y + h > y1)) && y1=$((y + h))
    done
    ((x0 < 0)) && x0=0
    ((y0 < 0)) && y0=0
    ((x1 > 1280)) && x1=1280
    ((y1 > 900)) && y1=900
    title=$(xdotool getwindowname "$1" 2>/dev/null || true)
    filter=null
    if [ -n "$title" ] && [ -n "$font" ]; then
        printf '%s' "$title" >"$work/title.txt"
        filter="pad=iw+2:ih+25:1:24:color=0x3c4f6e,drawtext=fontfile=$font:textfile=$work/title.txt"
        filter+=":fontsize=13:fontcolor=white:x=8:y=5"
    fi
    ffmpeg -loglevel error -nostdin -f x11grab -draw_mouse 0 -video_size "$((x1 - x0))x$((y1 - y0))" \
        -i "$display+$x0,$y0" -frames:v 1 -vf "$filter" -update 1 -y "$out/$name.png"
    echo "saved $name.png"
}

# Runs an action and prints the largest window it opened (a dialog, a menu); fails after 5 s.
# With --titled only windows with a title of their own count: dialogs, not the menus they are
# chosen from.
opened_by() {
    local titled=0 before after id best="" area=0 x y w h
    if [ "$1" = --titled ]; then
        titled=1
        shift
    fi
    before=$(windows)
    "$@"
    for _ in $(seq 1 50); do
        sleep 0.1
        after=$(windows)
        for id in $(comm -13 <(echo "$before") <(echo "$after")); do
            # Qt gives its menus and tooltips the application's name as their title.
            if [ "$titled" = 1 ]; then
                case "$(xdotool getwindowname "$id" 2>/dev/null)" in
                "" | Noctiva) continue ;;
                esac
            fi
            read -r x y w h <<<"$(geometry "$id")"
            if ((w * h > area)); then
                area=$((w * h))
                best=$id
            fi
        done
        if [ -n "$best" ]; then
            sleep 0.4 # let it paint
            echo "$best"
            return 0
        fi
    done
    echo "take-screenshots: nothing opened after: $*" >&2
    # A menu item that is not there yet leaves its menu open; close it for the next shot.
    key Escape Escape Escape
    return 1
}

focus_main() { xdotool windowfocus --sync "$main" 2>/dev/null || true; }
key() { xdotool key --delay 80 "$@"; }
press() { # KEY N: the key N times
    local keys=() i
    for ((i = 0; i < $2; i++)); do keys+=("$1"); done
    [ ${#keys[@]} -eq 0 ] || key "${keys[@]}"
}
click_at() { # "x,y" in the main window, button
    focus_main
    xdotool mousemove --window "$main" "${1%,*}" "${1#*,}" click "${2:-1}"
    park_mouse
}
offset() { # "x,y" step k -> "x+k*step,y" (along=x) or "x,y+k*step" (along=y)
    local x=${1%,*} y=${1#*,}
    if [ "$4" = x ]; then echo "$((x + $3 * $2)),$y"; else echo "$x,$((y + $3 * $2))"; fi
}
side_tab() { click_at "$(offset "$SIDE_TAB_FIRST_AT" "$SIDE_TAB_STEP" "$1" x)"; sleep 0.6; }
master_row() { click_at "$(offset "$MASTER_ROW_FIRST_AT" "$MASTER_ROW_STEP" "$1" y)" "${2:-1}"; }
# Opens top-level menu number N (0 "Файл" ... 7 "Справка"): a click on the first title, then
# Right moves along the bar and opens each menu with its first item active.
open_menu() {
    click_at "$MENU_BAR_AT"
    sleep 0.3
    press Right "$1"
    sleep 0.3
}
# Runs item K of menu N: K counts down from the first item, negative K up from the last
# (counting from the end gives the same item whether or not the first item was made active).
menu_item() {
    open_menu "$1"
    if [ "$2" -gt 0 ]; then
        press Down "$2"
    elif [ "$2" -lt 0 ]; then
        press Up $((-$2))
    fi
    key Return
}
close_window() { xdotool windowfocus --sync "$1" 2>/dev/null || true; key Escape; sleep 0.4; }
# The notes window, by its exact title: xdotool's name search also answers with the main window
# here, so each window it finds is checked.
notes_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$player_pid" --name '^Notes$' 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Notes ] && { echo "$w"; return 0; }
    done
    return 1
}
notes_visible() { notes_window >/dev/null; }
# The notes window opens beside the main window and covers the side panel's tabs: Esc in it
# hides it.
hide_notes() {
    local notes
    notes=$(notes_window) || return 0
    close_window "$notes"
    ! notes_visible || { echo "take-screenshots: the notes window stays open" >&2; return 1; }
}

park_mouse
# The profile is loaded on the first tick; the silence safeguard (2 s) then puts the first
# track on air. Give the time and the spectrum a few seconds to move.
sleep 6

if [ "$grid" = 1 ]; then
    read -r x y w h <<<"$(geometry "$main")"
    ffmpeg -loglevel error -nostdin -f x11grab -draw_mouse 0 -video_size "${w}x$h" \
        -i "$display+$x,$y" -frames:v 1 -update 1 \
        -vf 'drawgrid=w=10:h=10:t=1:c=gray@0.3,drawgrid=w=50:h=50:t=1:c=red@0.8' \
        -y /tmp/noctiva-layout-grid.png
    echo "saved /tmp/noctiva-layout-grid.png (${w}x$h; red lines every 50 px, grey every 10 px)"
    exit 0
fi

# ---------------------------------------------------------------------------------------------
# The shots. Each `shot NAME` line saves images/NAME.png; the guide's pages show exactly these
# (check-help.py reads the names from here).

shot() {
    local name=$1
    shift
    "$@" || echo "take-screenshots: $name.png not taken" >&2
}

shot_main_window() {
    hide_notes || return 1
    grab main-window "$main"
}
shot_menu_file() {
    local menu
    menu=$(opened_by open_menu 0) || return 1
    grab menu-file "$main" "$menu"
    key Escape Escape
}
shot_list_popup_menu() {
    local menu
    menu=$(opened_by master_row 1 3) || return 1
    grab list-popup-menu "$main" "$menu"
    key Escape
}
shot_tab() { # name tab-index
    side_tab "$2"
    grab "$1" "$main"
}
shot_explorer() {
    side_tab 0
    click_at "$EXPLORER_MUSIC_AT"
    sleep 0.8
    grab tab-explorer "$main"
}
shot_tag_editor() {
    hide_notes || return 1
    side_tab 2
    master_row 1
    sleep 0.5
    grab tab-tag-editor "$main"
}
shot_dialog() { # name, then the action that opens it
    local name=$1 dialog
    shift
    dialog=$(opened_by --titled "$@") || return 1
    grab "$name" "$dialog"
    close_window "$dialog"
}
shot_settings() {
    local dialog
    dialog=$(opened_by --titled menu_item 6 -1) || return 1
    grab settings-general "$dialog"
    key ctrl+Tab ctrl+Tab ctrl+Tab
    sleep 0.4
    grab settings-silence "$dialog"
    key ctrl+Tab
    sleep 0.4
    grab settings-output "$dialog"
    close_window "$dialog"
}
shot_debug_window() {
    local dialog
    focus_main
    dialog=$(opened_by --titled key ctrl+d) || return 1
    grab debug-window "$dialog"
    focus_main
    key ctrl+d
}
shot_jingle_player() {
    local dialog
    master_row 0
    dialog=$(opened_by --titled key 1) || return 1
    grab jingle-player "$dialog"
    close_window "$dialog"
}
shot_notes_window() {
    hide_notes || return 1
    # The notes already read stay hidden when their entry is picked again: pick another first.
    master_row 0
    sleep 0.3
    local dialog
    dialog=$(opened_by --titled master_row 2) || return 1
    grab notes-window "$dialog"
    close_window "$dialog"
}

shot main-window shot_main_window
shot menu-file shot_menu_file
shot list-popup-menu shot_list_popup_menu
shot tab-explorer shot_explorer
shot tab-quick-search shot_tab tab-quick-search 1
shot tab-tag-editor shot_tag_editor
shot tab-schedule shot_tab tab-schedule 3
shot schedule-editor shot_dialog schedule-editor click_at "$EDIT_SCHEDULE_AT"
shot tab-equalizer shot_tab tab-equalizer 4
shot effects-dialog shot_dialog effects-dialog click_at "$MORE_FX_AT"
shot tab-crossfade shot_tab tab-crossfade 6
shot debug-window shot_debug_window
shot find-dialog shot_dialog find-dialog eval 'focus_main; key ctrl+f'
shot hotkeys-window shot_dialog hotkeys-window menu_item 7 -2
shot about-box shot_dialog about-box menu_item 7 -1
shot settings-general shot_settings
shot jingle-list shot_dialog jingle-list menu_item 5 -1
shot jingle-player shot_jingle_player
shot notes-window shot_notes_window

echo "take-screenshots: images in $out; check them with:"
echo "  python3 $here/check-help.py --require-images"
