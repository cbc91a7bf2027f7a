#!/bin/sh
# measure_unit.sh LOG COMPILER ARGS...: runs one compile and appends
# "cpu_seconds peak_kb object" to LOG.
log=$1
shift
obj=
prev=
for a in "$@"; do
  if [ "$prev" = "-o" ]; then obj=$a; fi
  prev=$a
done
exec /usr/bin/time -a -o "$log" -f "%U+%S %M $obj" "$@"
