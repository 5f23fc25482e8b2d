#!/bin/bash
# One replication of a ZORVIK experiment per task of a Slurm job array; merge.sbatch then merges the
# parts into the experiment's summary. Submit both from the folder that holds the model:
#
#   mkdir -p parts   # Slurm opens the tasks' output there before they run
#   jid=$(sbatch --parsable --array=1-1000%200 replications.sbatch shop.gps)
#   sbatch --dependency=afterok:$jid merge.sbatch shop.gps
#
# ZORVIK_RUN names zorvik-run where it is not on PATH (say, build/bin/zorvik-run of a shared build).
#SBATCH --job-name=zorvik-replication
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --time=00:10:00
#SBATCH --output=parts/replication-%a.out
set -euo pipefail
model=${1:?usage: sbatch --array=1-N replications.sbatch MODEL.gps}
k=${SLURM_ARRAY_TASK_ID:?run this as a job array: sbatch --array=1-N}
mkdir -p parts
# a replication stopped by an error (exit status 2) is still a part: the summary names it
status=0
"${ZORVIK_RUN:-zorvik-run}" --replication "$k" --summary-json "parts/part-$k.json" "$model" > /dev/null || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 2 ]
