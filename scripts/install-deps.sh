#!/usr/bin/env bash
# Installs every Debian 12 package that the suite needs to build, test and run its sample.
# Idempotent: when all packages are present it does no network work and changes nothing.
set -euo pipefail

packages=(
  # toolchain
  g++ git pkg-config cmake ninja-build ccache
  # libraries the suite builds on
  libinsighttoolkit5-dev libvtk9-dev libvigraimpex-dev libhdf5-dev libeigen3-dev
  qtbase5-dev libexpat1-dev libgdcm-dev
  # the convex hull of the shape features (Qhull's reentrant library, libqhull_r)
  libqhull-dev
  # the image libraries that the file checks call before ITK's readers do
  libpng-dev libjpeg-dev libtiff-dev zlib1g-dev
  # what the libraries' own CMake configurations need on a fresh machine: ITK links FFTW,
  # VTK's configuration looks for Qt5OpenGL, and GDCM's lists its tools (without them every
  # configure prints "file does not exist" notices)
  libfftw3-dev libqt5opengl5-dev libgdcm-tools
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # a font for the headless GUI tests and screenshots: without one Qt draws no text
  fonts-dejavu-core
  # Qt's help generator, which builds the radiomics plug-in's help collection (.qch)
  qhelpgenerator-qt5
  # the forest benchmark's comparison with scikit-learn (bench/forestbenchmark.py)
  python3-sklearn
  # sample volumes (KmeansTest_T1UCharRaw.nii.gz and others)
  insighttoolkit5-examples
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "install-deps: all ${#packages[@]} packages are installed"
  exit 0
fi

if ((EUID != 0)); then
  echo "install-deps: missing packages: ${missing[*]}" >&2
  echo "install-deps: run this script as root to install them" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Wait for a running apt or dpkg instead of failing at once.
apt_options=(-o DPkg::Lock::Timeout=600)
apt-get "${apt_options[@]}" update
apt-get "${apt_options[@]}" install -y --no-install-recommends "${missing[@]}"
