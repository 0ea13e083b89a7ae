#!/usr/bin/env bash
# Searches the shipped wheel table further and keeps, for each K and T:M, the
# smaller of the shipped design and the one found.
#   scripts/improve_wheels.sh [SECONDS] [SEED] [CASES...]
# A case is "K:T:M"; without cases, K = 6..20 with the shipped guarantees.
# Runs one search per core through GNU parallel (JOBS=N for fewer); a design
# found notes its search time and seed. Rebuild afterwards to ship the table.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
seed="${2:-1}"
shift $(( $# < 2 ? $# : 2 ))
cli="${BUILD_DIR:-$root/build}/cli/pentalux"
table="$root/stakes/wheel_designs.txt"
cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
  for k in $(seq 6 20); do
    for g in 2:2 3:3 4:4 2:3 3:4 3:5 4:5 2:5; do cases+=("$k:$g"); done
  done
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf '%s\n' "${cases[@]}" | parallel --will-cite -j "${JOBS:-$(nproc)}" --colsep : \
  "'$cli' --data-dir '$work/data{1}_{2}_{3}' systems build --numbers {1} --guarantee {2}:{3} --improve \
     --seconds '$seconds' --seed '$seed' --as-design >'$work/{1}_{2}_{3}.txt' 2>/dev/null"
# Merge: the shipped file's designs, each replaced by a smaller one found.
python3 - "$table" "$work" "$seconds" "$seed" <<'PY'
import os, sys
table, work, seconds, seed = sys.argv[1:5]
def designs(text):
    out, notes, key, header = {}, {}, None, []
    for row in text.splitlines():
        line, _, note = row.partition('#')
        line = line.strip()
        if not line:
            if key is None: header.append(row)
            continue
        parts = line.split()
        if len(parts) == 3:
            key = tuple(int(p) for p in parts); out[key] = []; notes[key] = note.strip()
        elif key is not None:
            out[key].append(line)
    return header, out, notes
header, shipped, notes = designs(open(table).read())
found = 0
for name in sorted(os.listdir(work)):
    if not name.endswith('.txt'): continue
    _, new, _ = designs(open(os.path.join(work, name)).read())
    for key, lines in new.items():
        if lines and (key not in shipped or len(lines) < len(shipped[key])):
            print(f"{key[0]} {key[1]}:{key[2]}: {len(shipped.get(key, [])) or '-'} -> {len(lines)}")
            shipped[key] = lines; notes[key] = f"{seconds} s, seed {seed}"; found += 1
body = '\n'.join(header) + '\n'
for key in sorted(shipped):
    note = f"  # {notes[key]}" if notes.get(key) else ""
    body += f"{key[0]} {key[1]} {key[2]}{note}\n" + ''.join(l + '\n' for l in shipped[key])
tmp = table + '.tmp'
with open(tmp, 'w') as f: f.write(body)
os.replace(tmp, table)
print(f"{found} designs improved")
PY
