#!/bin/sh
# The test `doc_commands`: every command of the documents' ```sh blocks, run in order by sh, each
# document's in a fresh directory that holds a copy of the sample issue as examples/issue0, with
# `vortzine` the program built. Each must end with 0 within a minute and write nothing on
# standard error. A run of the magazine in the terminal or the window is made headless for three
# seconds of emulated time.
# Usage: doc_commands.sh VORTZINE SAMPLE_DIR WORK_DIR DOC...
set -eu
program=$1 sample=$2 work=$3
shift 3
rm -rf "$work"
mkdir -p "$work/bin"
cat > "$work/bin/vortzine" <<WRAPPER
#!/bin/sh
for word in "\$@"; do
  case \$word in
    --headless|--check-issue|--export-issue|--export-pictures|--picture) exec '$program' "\$@" ;;
  esac
done
exec '$program' "\$@" --headless --max-ms 3000
WRAPPER
chmod +x "$work/bin/vortzine"

found=no
for doc in "$@"; do
  # Each document in a directory of its own.
  rm -rf "$work/run"
  mkdir -p "$work/run/examples"
  cp -r "$sample" "$work/run/examples/issue0"
  # Each command as FILE:LINE<tab>COMMAND.
  awk -v doc="$doc" '
    { text = $0; sub(/^[ \t]+/, "", text); sub(/[ \t]+$/, "", text) }
    text == "```sh" { inside = 1; next }
    text == "```" { inside = 0; next }
    inside && text != "" { print doc ":" NR "\t" text }
  ' "$doc" > "$work/commands"
  while IFS='	' read -r where command; do
    found=yes
    if ! (cd "$work/run" && PATH="$work/bin:$PATH" timeout 60 sh -c "$command" \
          < /dev/null > "$work/out" 2> "$work/err") || [ -s "$work/err" ]; then
      echo "$where: \`$command\` failed:" >&2
      cat "$work/err" "$work/out" >&2
      exit 1
    fi
    echo "$where: $command"
  done < "$work/commands"
done
[ "$found" = yes ] || { echo "no \`\`\`sh block in $*" >&2; exit 1; }
