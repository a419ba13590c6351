# Shared by scripts/play, scripts/test and scripts/bench: the packages the build needs and how to get them.
# (python3-distributed is Dask, which the studio tools, scripts/level-report and scripts/cohort-report, run on.)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libbullet-dev libsqlite3-dev nlohmann-json3-dev libfmt-dev libglm-dev libjemalloc-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libstb-dev
  fonts-dejavu-core fonts-noto-cjk fonts-wqy-microhei xvfb xauth libgl1-mesa-dri
  clang libclang-rt-14-dev
  python3-distributed
)
# The browser build (scripts/web) and its test: the compiler, what builds the libraries from Debian's
# source packages (dpkg-source, tclsh for SQLite's amalgamation), the font cutter and the headless browser
# with its driver.
WEB_PACKAGES=(emscripten dpkg-dev tcl chromium chromium-driver python3 python3-selenium python3-fonttools brotli)

missing_packages() {
  local p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# Installs what is missing (as root), or says exactly what to install.
ensure_packages() {
  local missing
  missing=$(missing_packages | tr '\n' ' ')
  [ -z "${missing// }" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: $missing" >&2
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >&2
  else
    echo "missing packages; install them as root with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
    exit 1
  fi
}

# Configures and builds one preset (debug, release, asan).
build_preset() {
  local preset="$1"; shift
  cmake --preset "$preset" -S "$ROOT" >/dev/null
  cmake --build "$ROOT/build/$preset" "$@"
}
