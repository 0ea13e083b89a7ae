#!/usr/bin/env bash
# Prints the shipped wheel table as Markdown: for each K and guarantee the
# lines of the shipped design, the lower bound (Schönheim for T = M, the
# counting bound for T < M) and the search time the design was found in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${BUILD_DIR:-$root/build}/cli/pentalux"
table="$root/stakes/wheel_designs.txt"
guarantees=(2:2 3:3 4:4 2:3 3:4 3:5 4:5 2:5)
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
printf '| K |'; for g in "${guarantees[@]}"; do printf ' %s |' "$g"; done; echo
printf '|---|'; for g in "${guarantees[@]}"; do printf -- '---|'; done; echo
for k in $(seq 6 20); do
  printf '| %s |' "$k"
  for g in "${guarantees[@]}"; do
    said="$("$cli" --data-dir "$data" systems build --numbers "$k" --guarantee "$g" 2>&1 >/dev/null | tail -1)"
    lines="$(sed -n 's/^Колесо: \([0-9]*\) .*/\1/p' <<<"$said")"
    bound="$(sed -n 's/.*граница \([0-9]*\)$/\1/p' <<<"$said")"
    seconds="$(awk -v k="$k" -v t="${g%:*}" -v m="${g#*:}" \
      '$1==k && $2==t && $3==m { if (match($0, /# *[0-9]+ s/)) { s=substr($0, RSTART, RLENGTH); gsub(/[# s]/, "", s); print s } }' "$table")"
    mark=""; [ "$lines" = "$bound" ] && mark="="
    printf ' %s%s / %s, %s s |' "$mark" "$lines" "$bound" "${seconds:-?}"
  done
  echo
done
