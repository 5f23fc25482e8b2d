#!/usr/bin/env bash
# Builds ZORVIK's web page into a folder of static files that any static web server serves:
#   web/build.sh [OUT]        OUT defaults to build/web
# The engine is built as WebAssembly with emscripten in a build folder of its own (build/web-engine, or
# $ZORVIK_WEB_ENGINE_BUILD), the page's packages come from npm by package-lock.json, and esbuild bundles it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$root/build/web}")
engine=$(realpath -m "${ZORVIK_WEB_ENGINE_BUILD:-$root/build/web-engine}")

# 77: what the test runner counts as skipped
for tool in emcmake em++ node npm; do
    command -v "$tool" >/dev/null || { echo "web/build.sh: skipped: $tool is missing (the web list setup/web-packages is not installed)" >&2; exit 77; }
done

# emscripten's optimizer loads Debian's node modules
export NODE_PATH=/usr/share/nodejs
if [ ! -f "$engine/build.ninja" ]; then
    emcmake cmake -S "$root" -B "$engine" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$engine" --target zorvik-engine
unset NODE_PATH

cd "$root/web"
# the packages again only when the lock file changed since they were installed
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
fi

mkdir -p "$out/examples"
node_modules/.bin/esbuild src/main.js --bundle --minify --format=esm --target=es2022 --log-level=warning \
    --outfile="$out/app.js"
cp src/index.html src/style.css src/worker.js "$engine/bin/zorvik-engine.js" "$engine/bin/zorvik-engine.wasm" "$out/"
rm -f "$out"/examples/*.gps
cp "$root"/examples/*.gps "$out/examples/"
(cd "$out/examples" && node -e 'console.log(JSON.stringify(process.argv.slice(1)))' *.gps >index.json)
echo "The web page is in $out"
