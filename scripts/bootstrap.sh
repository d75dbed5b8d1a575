#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need.
# Does nothing when they are all present; uses sudo when not run as root.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang clang-format clang-tidy
    libclang-rt-14-dev
    qt6-base-dev
    libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
    libavfilter-dev  # only for bench_effects, which times FFmpeg's filters against ours
    portaudio19-dev libpulse-dev libcdio-paranoia-dev libcdio-dev libsqlite3-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    ffmpeg sox xvfb xauth pulseaudio pulseaudio-utils libasound2-plugins alsa-utils
    libebur128-dev  # tracks' loudness and true peak
    libicu-dev  # the music library's search folds case, accents and compatibility forms
    libtag1-dev  # tags of every kind of audio file: ID3v2, Vorbis comments, MP4, ASF
    libqt6svg6  # the player's SVG images (tool bar, tabs, tray)
    qt6-translations-l10n  # Qt's own texts in Russian: message box buttons, file dialogs
    xdotool x11-apps python3  # the end-to-end test: keys, window screenshots (xwd), checks
    # vault's PostgreSQL store: the client library, and a server the tests start in a folder
    libpq-dev postgresql
    dbus-daemon  # the media-player interface's test runs a private session bus
    # installing and packaging: icon bitmaps, checks of desktop entries, metainfo, manual pages
    librsvg2-bin desktop-file-utils appstream groff-base man-db dpkg-dev lintian
    # Streaming to Icecast; its tests run a real server on loopback and read the mount with curl.
    libshout3-dev icecast2 curl
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "bootstrap: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
