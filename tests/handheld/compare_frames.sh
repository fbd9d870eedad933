#!/bin/sh
# The handheld program of two builds plays each scripted scenario (a button
# script, virtual clock) on a card of its own; their frames must be equal
# byte for byte (each frame's sum of its bytes, frame_sums.h). Run the
# program with QUORRAL_HANDHELD_FRAMES=<folder> to see a run's frames.
#   compare_frames.sh <scenario folder> <work folder> <card script>
#                     <program A's bin folder> "<A's emulator>" <B's bin> "<B's emulator>"
set -eu
scenarios=$1
work=$2
card=$3
rm -rf "$work"
mkdir -p "$work"

# run <bin> <emulator> <root> <script> <frames>
run() {
  sh "$card" "$1" "$3"
  (cd "$3/mnt/sd/quorral" &&
   QUORRAL_HANDHELD_ROOT=$3 QUORRAL_HANDHELD_BUTTONS=$4 QUORRAL_HANDHELD_FRAME_SUMS=$3/frames.txt \
   QUORRAL_HANDHELD_FRAME_LIMIT=$5 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
   $2 ./quorral_handheld > "$3/output.txt" 2>&1) || { cat "$3/output.txt"; exit 1; }
  shown=$(wc -l < "$3/frames.txt")
  if [ "$shown" -ne "$5" ]; then
    echo "$3: $shown frames shown, $5 expected"; cat "$3/output.txt"; exit 1
  fi
}

status=0
for script in "$scenarios"/*.buttons; do
  name=$(basename "$script" .buttons)
  frames=$(sed -n 's/^# frames: *//p' "$script")
  run "$4" "$5" "$work/$name-a" "$script" "$frames"
  run "$6" "$7" "$work/$name-b" "$script" "$frames"
  if diff "$work/$name-a/frames.txt" "$work/$name-b/frames.txt" > "$work/$name.diff"; then
    echo "$name: $frames frames equal"
  else
    echo "$name: frames differ (frame, sum):"; head -5 "$work/$name.diff"; status=1
  fi
done
exit $status
