#!/usr/bin/env bash
# Checks the Meal-Master file type as installed (share/mime/packages/…xml): the XML parses, the
# shared MIME database takes it without complaint, and files are recognised by name and content.
set -euo pipefail
xml="$1"
type="text/x-mealmaster"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

if command -v xmllint >/dev/null; then
  xmllint --noout "$xml"
fi
mkdir -p "$tmp/mime/packages"
cp "$xml" "$tmp/mime/packages/"
# update-mime-database reports errors in its output only, never in its exit code.
update-mime-database "$tmp/mime" >"$tmp/log" 2>&1 || { cat "$tmp/log"; exit 1; }
if grep -E "Error|Failed|parser error|Unknown" "$tmp/log"; then
  echo "check-mime: the shared MIME database refused $xml" >&2
  exit 1
fi
grep -qx "$type" "$tmp/mime/types" || { echo "check-mime: $type is missing" >&2; exit 1; }
grep -qx "$type text/plain" "$tmp/mime/subclasses" || { echo "check-mime: $type is no text/plain" >&2; exit 1; }

if ! command -v gio >/dev/null; then
  echo "Note: gio is not installed; the recognition of Meal-Master files was not checked."
  exit 0
fi
samples="$tmp/samples"
mkdir "$samples"
printf 'Nur ein Brief.\r\n' >"$samples/rezepte.mmf"
printf 'Nur ein Brief.\r\n' >"$samples/REZEPTE.MMF"
printf 'MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: Suppe\r\n' >"$samples/mm805"
printf '\r\n---------- Recipe via Meal-Master (tm) v8.02\r\n\r\n      Title: Suppe\r\n' >"$samples/mm802"
printf 'Ein Brief ueber MMMMM.\r\n' >"$samples/brief"
status=0
expect() {
  local got
  got="$(XDG_DATA_HOME="$tmp" XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$samples/$1" |
    sed -n 's/^ *standard::content-type: //p')"
  if [ "$got" != "$2" ]; then
    echo "check-mime: $1 is taken for '$got', not $2" >&2
    status=1
  fi
}
expect rezepte.mmf "$type"
expect REZEPTE.MMF "$type"
expect mm805 "$type"
expect mm802 "$type"
expect brief text/plain
exit $status
