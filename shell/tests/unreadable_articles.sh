#!/usr/bin/env bash
# The real program with a VORTZINE.DAT it may not read: the first article ends it with the
# missing-file message and exit code 0. Root reads any file, so as root the program runs as
# nobody (setpriv); without setpriv the test is skipped (exit code 77).
# Usage: unreadable_articles.sh VORTZINE_BINARY ISSUE_DIR
set -euo pipefail
vortzine=$1
issue=$2
run=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "root without setpriv: skipped"; exit 77; }
  run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$issue/MAGMUSIC.0" "$issue/VORTZINE.DAT" "$dir"
chmod 000 "$dir/VORTZINE.DAT"
chmod 777 "$dir"  # the program writes its screen file here, as whoever it runs as
echo "space right enter enter" > "$dir/keys"
cd "$dir"
code=0
"${run[@]}" "$vortzine" --headless --keys keys --screen screen.txt || code=$?
first=$(head -n 1 screen.txt)
echo "exit code $code; first row: $first"
[ "$code" -eq 0 ]
[ "${first%"${first##*[! ]}"}" = "Fatal Error: Vortzine.dat NOT FOUND! Cannot Continue" ]
