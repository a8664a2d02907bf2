#!/usr/bin/env bash
# Installs the Debian packages the program needs to build and run, when
# missing; with --tests also those only the tests and benchmarks need
# (scripts/test asks for them, scripts/run does not).
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libqt6sql6-sqlite libsqlite3-dev
    # Reads and checks a school's files by hand (docs/development.md).
    sqlite3
    libcurl4-openssl-dev libxlsxwriter-dev libminizip-dev libexpat1-dev
    # minizip's headers include zlib's, and Debian's libminizip-dev does not
    # bring them; its CRC-32 also seals a backup file.
    zlib1g-dev
    fonts-liberation
    # Without it fontconfig's generic sans-serif falls to a script font below,
    # whose taller lines change the screens' measures.
    fonts-dejavu-core
    # The scripts an Indian school types: Devanagari (Hindi), Gurmukhi
    # (Punjabi), Tamil, Bengali, Gujarati, Kannada, Malayalam, Telugu, Odia.
    fonts-lohit-deva fonts-lohit-guru fonts-lohit-taml fonts-lohit-beng-bengali fonts-lohit-gujr
    fonts-lohit-knda fonts-lohit-mlym fonts-lohit-telu fonts-lohit-orya
    # The X server's own word on where the keyboard is, asked through libxcb:
    # a box of the program never takes the keyboard from another window the
    # person works in.
    libxcb1-dev
)
test_packages=(
    libgtest-dev libgmock-dev
    # A loopback SMS gateway.
    libcpp-httplib-dev
    # The text of printed PDFs (pdftotext).
    poppler-utils
    # A desktop of the tests' own (an X server, a window manager, and tools
    # that click, press keys and read the windows), as a school's desk runs
    # the program.
    # (The waits' tests ask the program's windows to close as the window
    # manager does, and mark their input, through libxcb1-dev above.)
    xvfb openbox xdotool x11-utils
    # A second window manager, which gives a window the keyboard whenever it
    # asks where openbox may refuse one that asks while the person types
    # elsewhere: the keyboard's return is tested under both.
    jwm
    # The tests open the exported workbooks in another spreadsheet program
    # and read back what it saves, as a school edits an export.
    libreoffice-calc-nogui
)

case "${1:-}" in
    "") ;;
    --tests) packages+=("${test_packages[@]}") ;;
    *) echo "usage: scripts/deps.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
