#!/usr/bin/env bash
# Installs the Debian packages that building, testing and fuzzing the reader need, when any of
# them is missing. Quiet when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libncurses-dev
  libarchive-dev             # unpacking the data packages of the install dialog
  zlib1g-dev                 # bookc --import dictd inflates dictzip data (.dict.dz)
  libgtest-dev libgmock-dev libbenchmark-dev
  tmux
  clang libclang-rt-14-dev   # fuzz targets and the sanitizer runtimes
  locales                    # C.UTF-8 for the tests and the terminal back end
  groff-base man-db          # the tests render the manual pages with groff and man
  dpkg-dev file              # cpack -G DEB finds the package's dependencies with dpkg-shlibdeps
  strace                     # a start-up test counts the calls discovery makes for each book
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

if ! command -v apt-get >/dev/null 2>&1; then
  echo "ensure-packages: missing ${missing[*]}, and apt-get is not available; install them by hand" >&2
  exit 1
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "ensure-packages: missing ${missing[*]}; run as root or install sudo" >&2
    exit 1
  fi
fi

echo "ensure-packages: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}"
