#!/usr/bin/env bash
# `vantor lost` (no --fs: FAT and NTFS in one sweep) against TestDisk's search
# (quick and deeper, in its command mode) on three disks: a 4 GiB MBR disk whose
# MBR is zeroed, FAT16 at sector 2048 and FAT32 after it; six FAT16 volumes with
# files in their roots only (no folder to go by); and a GPT disk whose first MiB
# is wiped, with FAT32, NTFS without its boot sector and root-only FAT16
# (bench/volumes.sh). For each disk a row counts the volumes TestDisk finds that
# vantor finds too (target: all of them), after checking that TestDisk finds
# those the disk was built with. Time on the 4 GiB disk: at most 1.0 × TestDisk.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/volumes.sh"
need testdisk
image=$(lost_disk)
# TestDisk writes testdisk.log into the current folder.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export TERM="${TERM:-dumb}"
testdisk_cmd="cd '$logs' && testdisk /log /cmd '$image' analyze,search </dev/null"

# ours_found IMAGE: "TYPE START" per file system found, joined with ", ".
ours_found() {
  "$VANTOR" lost --quiet "$1" | awk -F'\t' '/^File System / {sub(/.* - /, "", $1); print $1, $2}' |
    paste -sd, - | sed 's/,/, /g'
}
# TestDisk logs the partitions it would write after each search (the quick one,
# then the deeper one); what any list names counts, in the order first named.
# On an MBR disk a line gives the type and the cylinder, head and sector of the
# first and last sectors: LBA = (cylinder × heads + head) × sectors per track +
# sector - 1. On a GPT disk ("MS Data") it gives the first sector, and the type
# is the one the search logged under the volume found there.
# testdisk_found IMAGE
testdisk_found() {
  local command="cd '$logs' && testdisk /log /cmd '$1' analyze,search </dev/null"
  rm -f "$logs/testdisk.log"
  bash -c "$command" >/dev/null 2>&1 || fail "exit $? from: $command"
  awk '
    function note(volume) { if (!(volume in seen)) { seen[volume] = 1; found[++n] = volume } }
    / CHS [0-9]+ [0-9]+ [0-9]+/ { for (i = 1; i < NF; i++) if ($i == "CHS") { heads = $(i + 2); sectors = $(i + 3) + 0 } }
    typeAt != "" { split($1, word, ","); typeOf[typeAt] = word[1]; typeAt = "" }
    /^     MS Data +[0-9]+ / { typeAt = $3; next }
    /^interface_write\(\)/ { listing = 1; next }
    listing && /^ *[0-9]+ [*PLEDl] MS Data / { note(typeOf[$5] " " $5); next }
    listing && /^ *[0-9]+ [*PLEDl] / {
      sub(/ \[.*\]$/, "")
      # An extended partition holds file systems but is none.
      if ($3 != "extended") note($3 " " (($(NF - 6) * heads + $(NF - 5)) * sectors + $(NF - 4) - 1))
      next
    }
    { listing = 0 }
    END { for (i = 1; i <= n; i++) printf "%s%s", found[i], (i < n ? ", " : "\n") }
  ' "$logs/testdisk.log"
}

# lacks FOUND WANTED: the parts of the ", "-joined list WANTED that FOUND lacks.
lacks() {
  local part parts missing=""
  IFS=, read -ra parts <<<"${2//, /,}"
  for part in "${parts[@]}"; do
    [[ ", $1, " == *", $part, "* ]] || missing+="${missing:+, }$part"
  done
  echo "$missing"
}

# count LIST: how many parts the ", "-joined LIST has.
count() { [ -z "$1" ] && echo 0 || awk -F', ' '{ print NF }' <<<"$1"; }

# found_row NAME IMAGE EXPECTED: the row of what vantor finds of what TestDisk
# finds on IMAGE, which must hold the ", "-joined EXPECTED.
found_row() {
  local ours testdisk missing
  ours=$(ours_found "$2") || fail "vantor lost $2 failed"
  testdisk=$(testdisk_found "$2")
  echo "$1: vantor finds ${ours:-nothing}; TestDisk ${testdisk:-nothing}" >&2
  missing=$(lacks "$testdisk" "$3")
  [ -z "$missing" ] || fail "TestDisk does not find $missing on $2"
  missing=$(lacks "$ours" "$testdisk")
  [ -z "$missing" ] || echo "$1: vantor does not find $missing" >&2
  atleast "volumes found of TestDisk's, $1" 1.0 $(($(count "$testdisk") - $(count "$missing"))) "$(count "$testdisk")"
}

cat "$image" >/dev/null  # warm the page cache
found_row "4 GiB MBR disk" "$image" "FAT16 $LOST_FAT16_START, FAT32 $LOST_FAT32_START"
compare "lost-partition search, 4 GiB disk" 1.0 "'$VANTOR' lost --quiet '$image'" "$testdisk_cmd"
expected=$(printf 'FAT16 %s, ' $SIX_FAT16_STARTS)
found_row "six root-only FAT16" "$(six_fat16_disk)" "${expected%, }"
found_row "GPT disk, start wiped" "$(mixed_gpt_disk)" "$MIXED_GPT_FOUND"
