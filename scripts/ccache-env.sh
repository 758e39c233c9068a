# Sourced by the build scripts. Keeps ccache's objects outside the clone, and keyed on paths
# relative to the clone, so that a fresh clone in another folder reuses them.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [[ -z "${CCACHE_DIR:-}" ]]; then
  if mkdir -p /var/cache/vexo-ccache 2>/dev/null && [[ -w /var/cache/vexo-ccache ]]; then
    CCACHE_DIR=/var/cache/vexo-ccache
  else
    CCACHE_DIR="${XDG_CACHE_HOME:-$HOME/.cache}/vexo-ccache"
    mkdir -p "$CCACHE_DIR"
  fi
fi
export CCACHE_DIR
export CCACHE_BASEDIR="$repo_root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
