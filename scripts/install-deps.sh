#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt, then the npm
# packages listed in scripts/npm-packages.txt. Quick when everything is already
# present: apt and npm are only called for what is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t wanted < <(grep -v '^\s*#' "$here/packages.txt" | awk 'NF {print $1}')

missing=()
for pkg in "${wanted[@]}"; do
    status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages, each at its pinned version, without running their scripts.
npm_dir="${PENNON_NPM_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/pennon/npm}"
mapfile -t npm_wanted < <(grep -v '^\s*#' "$here/npm-packages.txt" | awk 'NF {print $1}')
npm_missing=()
for spec in "${npm_wanted[@]}"; do
    name="${spec%@*}"
    version="${spec##*@}"
    manifest="$npm_dir/node_modules/$name/package.json"
    have=""
    if [[ -f "$manifest" ]]; then
        have="$(node -e 'process.stdout.write(require(process.argv[1]).version)' "$manifest")"
    fi
    [[ "$have" == "$version" ]] || npm_missing+=("$spec")
done
if [[ ${#npm_missing[@]} -gt 0 ]]; then
    echo "Installing from npm into $npm_dir: ${npm_missing[*]}"
    mkdir -p "$npm_dir"
    # The whole list: npm removes from the folder what it is not asked for.
    npm install --prefix "$npm_dir" --no-save --no-audit --no-fund --ignore-scripts "${npm_wanted[@]}"
fi
