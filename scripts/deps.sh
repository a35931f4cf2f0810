#!/usr/bin/env bash
# Installs the Debian packages that are missing (tried on Debian 12 "bookworm").
#   scripts/deps.sh run    what building and running MX718, Pelloran and mx718-sim needs
#   scripts/deps.sh test   that and what the tests, the benchmarks and the fuzzing need
# Quick when everything is already there: only missing packages go to apt-get.
set -euo pipefail

RUN_PKGS=(
  build-essential cmake ninja-build
  qt6-base-dev qt6-serialport-dev libqcustomplot-dev libqcustomplot2.1-qt6
  fonts-dejavu-core  # the fonts the artwork and the printouts are drawn with
  xdg-utils          # Help > Contents opens the help page through the desktop's handler
)
TEST_PKGS=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev  # libFuzzer and the sanitizers' runtime
  xvfb xauth openbox x11-utils  # layout tests under a real X server with a window manager (xprop waits for it)
  poppler-utils          # printouts to PDF are read back with pdftotext, pdfinfo, pdftoppm
  locales                # the C library's locale data: the tests run in de_DE, fr_FR, en_US, en_GB
)
# Locales the tests really switch the process to (LC_ALL/LC_NUMERIC, as QCoreApplication does).
TEST_LOCALES=(de_DE fr_FR en_US en_GB)

case "${1:-}" in
  run) PKGS=("${RUN_PKGS[@]}") ;;
  test) PKGS=("${RUN_PKGS[@]}" "${TEST_PKGS[@]}") ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ "$1" = test ]; then
  # Generated where missing, so a locale test never skips for want of its data.
  for l in "${TEST_LOCALES[@]}"; do
    if ! locale -a 2>/dev/null | grep -qix "$l.utf-\?8"; then
      SUDO=""
      [ "$(id -u)" -ne 0 ] && SUDO="sudo"
      $SUDO localedef -i "$l" -f UTF-8 "$l.UTF-8"
    fi
  done
fi
