#!/bin/bash
# The merge step of replications.sbatch: the parts' summary, beside the model as MODEL.exp, and all
# of it as JSON in MODEL.summary.json.
#SBATCH --job-name=zorvik-summary
#SBATCH --ntasks=1
#SBATCH --time=00:10:00
#SBATCH --output=parts/summary.out
set -euo pipefail
model=${1:?usage: sbatch --dependency=afterok:JOB merge.sbatch MODEL.gps}
base=${model%.*}
shopt -s nullglob
parts=(parts/part-*.json)
[ ${#parts[@]} -gt 0 ] || { echo "no parts in parts/" >&2; exit 3; }
trap 'rm -f "$base.exp.tmp"' EXIT
status=0
"${ZORVIK_RUN:-zorvik-run}" --summarize "${parts[@]}" --summary-json "$base.summary.json" > "$base.exp.tmp" || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 2 ]
mv "$base.exp.tmp" "$base.exp"
