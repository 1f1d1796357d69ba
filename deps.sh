#!/usr/bin/env bash
# Installs the Debian packages Zeblin needs to build, run and test; only what is missing.
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config ccache
  libwxgtk3.2-dev libvtk9-dev libvtk-dicom-dev
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-ocaf-dev libocct-data-exchange-dev libocct-visualization-dev
  librapidxml-dev libfast-float-dev libfontconfig-dev libre2-dev libpng-dev libjpeg-dev libtiff-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libglx-mesa0 imagemagick xdotool x11-utils
  fonts-dejavu-core fonts-liberation fonts-cantarell fonts-noto-ui-core
  locales xdg-utils python3-html5lib libxml2-utils python3-pyatspi dbus-daemon at-spi2-core)
# With --peers also the programs that the opt-in checks (ctest -L peer) read our output with.
if [ "${1:-}" = "--peers" ]; then
  PKGS+=(xclip freecad-python3 ffmpeg python3-meshio python3-pandas libwxgtk-webview3.2-dev openfoam view3dscene chromium)
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
# Help opens its PDF files in the viewer the desktop names for them: where it names none, a light one
# (zathura, whose desktop entry registers it for application/pdf).
if [ -z "$(xdg-mime query default application/pdf 2>/dev/null)" ]; then
  dpkg-query -W -f='${Status}' zathura-pdf-poppler 2>/dev/null | grep -q "install ok installed" || {
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends zathura zathura-pdf-poppler
  }
fi
