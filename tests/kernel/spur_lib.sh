# SPDX-License-Identifier: GPL-3.0-or-later
# Reading QEMU's port trace (spur.log): a marker is a write to the status
# register (offset 1); every other line is one access, written
# W<offset>=<value> or R<offset>=<value>. Sourced; $spur names the trace.

# The accesses between marker $1 and marker $2, one per line.
abschnitt() {
  awk -v a="$(printf 'val 0x%02x' "$1")" -v b="$(printf 'val 0x%02x' "$2")" '
    /^parallel_ioport_(write|read)/ {
      rw = ($1 ~ /write/) ? "W" : "R"
      off = substr($5, 4) + 0; val = substr($7, 3)
      if (rw == "W" && off == 1) { if (index($0, a)) f = 1; else if (f && index($0, b)) exit; next }
      if (f) print rw off "=" val
    }' "$spur"
}

vergleiche() {  # name, from marker, to marker, expected accesses
  local ist soll m
  for m in "$2" "$3"; do  # a missing marker would make the comparison empty, not right
    grep -q "parallel_ioport_write write \[SW\] addr 0x01 val $(printf '0x%02x' "$m")\$" "$spur" ||
      fehler "$1: Marke $m fehlt in der Spur"
  done
  ist=$(abschnitt "$2" "$3" | sed -E 's/^(R[0-9])=.*/\1/' | xargs)
  soll=$(echo "$4" | xargs)
  if [[ $ist != "$soll" ]]; then
    printf 'soll: %s\nist:  %s\n' "$soll" "$ist" >&2
    fehler "$1 weicht vom Protokoll ab"
  fi
  echo "$1: wie vorgeschrieben, $(echo "$soll" | wc -w) Portzugriffe"
}
