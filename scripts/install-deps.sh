#!/usr/bin/env bash
# Installs the Debian packages the project needs, and only those missing.
# Usage: scripts/install-deps.sh [build] [test] [desktops] [bench] [package] [demo] [windows] (default: build)
set -euo pipefail

# Each group's packages, in one place. A package may sit in several groups;
# each is installed once.
declare -A groups=(
  # python3 writes the program's icon bitmaps from its PNGs while building.
  [build]="cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools python3
           libjpeg62-turbo-dev libxcb1-dev libxcb-xinput-dev fonts-wqy-microhei"
  # xrandr (x11-xserver-utils) changes a test screen's size; Pillow
  # (python3-pil) reads the screenshots' pixels.
  [test]="libgtest-dev libgmock-dev clang libclang-rt-14-dev
          xvfb xauth openbox jwm trayer xdotool xclip x11-utils x11-apps x11-xserver-utils
          xdg-utils imagemagick chromium openssl python3 python3-pil dbus-x11
          desktop-file-utils appstream lintian util-linux dpkg-dev file locales libc-l10n"
  # The benchmarks also build against GoogleTest (the release preset has the
  # tests), watch windows through DAMAGE and XTEST, and run the programs on a
  # private Xvfb with its own session bus and tray. dmenu comes in
  # suckless-tools. The docked-bar rows run the bar under openbox, KWin and
  # mutter; the tray round trips go through lxqt-panel's notification area.
  [bench]="libbenchmark-dev suckless-tools rofi time valgrind
           libgtest-dev libgmock-dev libx11-dev libxdamage-dev libxtst-dev
           xvfb xauth xdotool x11-utils trayer xdg-utils dbus-daemon python3 util-linux
           openbox kwin-x11 mutter lxqt-panel"
  [package]="dpkg-dev file desktop-file-utils appstream lintian"
  # GNOME's Wayland session runs X programs on its Xwayland. GNOME Shell with
  # Debian's AppIndicator extension and KDE Plasma run whole (about 300
  # packages together). marco needs MATE's settings schemas to start.
  # Cinnamon and Budgie run whole too; twm and spectrwm are small. Plasma's
  # Wayland session needs kwin-wayland, plasmashell's Wayland plugin and the
  # activity manager; the tests' pointer there is built against
  # libwayland-client with KWin's fake-input protocol.
  [desktops]="dbus-daemon dbus-x11 dbus-bin libglib2.0-bin kwin-x11 mutter xfwm4
              xfce4-panel xfconf lxqt-panel i3 fcitx5 fcitx5-chinese-addons
              fcitx5-frontend-qt6 xwayland
              gnome-shell gnome-shell-extension-appindicator plasma-workspace plasma-desktop
              awesome fvwm marco mate-panel mate-desktop-common mate-settings-daemon-common
              lxpanel herbstluftwm twm spectrwm cinnamon budgie-desktop
              kwin-wayland qtwayland5 kactivitymanagerd libwayland-dev libwayland-bin
              plasma-wayland-protocols dwm icewm"
  [demo]="xvfb xauth openbox trayer xdotool x11-utils xdg-utils imagemagick python3 util-linux"
  # The Windows program: a 32-bit mingw-w64 cross compiler with the posix
  # thread model (std::thread and std::mutex), GoogleTest's sources to
  # cross-build, dpkg-dev for `apt-get source libjpeg-turbo`, and Wine 8 with
  # its 32-bit half to run the tests on the harness's X session.
  [windows]="cmake make g++-mingw-w64-i686-posix googletest dpkg-dev python3
             wine wine32:i386 xvfb xauth openbox trayer xdotool x11-utils xdg-utils
             python3-pil locales util-linux"
)

# The Windows group needs the i386 architecture for wine32 and the source
# entries of the suites already configured, for libjpeg-turbo's source.
# Both are added once; later runs find them in place.
prepare_windows() {
  local sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
    need_update=1
  fi
  local sources=/etc/apt/sources.list.d/yanzhou-search-src.sources
  if [[ ! -e $sources ]] && ! grep -rqs -e '^deb-src' -e '^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    local found=()
    mapfile -t found < <(ls /etc/apt/sources.list.d/*.sources 2>/dev/null)
    if [[ ${#found[@]} -gt 0 ]]; then
      sed 's/^Types: deb$/Types: deb-src/' "${found[@]}" | "${sudo[@]}" tee "$sources" >/dev/null
    else
      grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list | sed 's/^deb /deb-src /' |
        "${sudo[@]}" tee /etc/apt/sources.list.d/yanzhou-search-src.list >/dev/null
    fi
    need_update=1
  fi
}

need_update=0
wanted=()
for group in "${@:-build}"; do
  [[ -n "${groups[$group]+set}" ]] || { echo "install-deps: unknown group '$group' (build, test, desktops, bench, package, demo, windows)" >&2; exit 2; }
  read -r -d '' -a list <<<"${groups[$group]}" || true # the lists span lines
  wanted+=("${list[@]}")
  [[ $group != windows ]] || prepare_windows
done

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -eq 0 ]]; then
  [[ $need_update -eq 0 ]] || { [[ $(id -u) -eq 0 ]] && apt-get update -q || sudo apt-get update -q; } || { echo "install-deps: apt-get update failed" >&2; exit 1; }
  exit 0
fi
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

if ! command -v apt-get >/dev/null; then
  echo "install-deps: these Debian packages are missing and apt-get is not available: ${missing[*]}" >&2
  exit 1
fi
if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q || { echo "install-deps: apt-get update failed" >&2; exit 1; }
if ! "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  echo "install-deps: apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
