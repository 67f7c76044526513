# Shared by the start-up benches: the timer of first maps and the table row
# of its times. Sourced, not run.
#
#   bench_first_map DIR    builds bench/first_map.c into DIR/first_map
#   bench_row LABEL BYTES TIMES RSS96 RSS192
#                          prints a build's table row: its size, the median,
#                          least and most of the start-up times in file TIMES
#                          (ms, one a line), and two peak RSS figures in kB
bench_first_map() {
  cc -O2 -o "$1/first_map" "$root/bench/first_map.c" $(pkg-config --cflags --libs x11)
}

# Median of numbers on stdin.
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

bench_row() {
  local med lo hi
  med=$(median <"$3")
  lo=$(sort -n "$3" | head -1)
  hi=$(sort -n "$3" | tail -1)
  awk -v l="$1" -v s="$2" -v m="$med" -v lo="$lo" -v hi="$hi" -v a="$4" -v b="$5" \
    'BEGIN {printf "| %s | %d bytes | %s ms | %s ms | %s ms | %.1f MB | %.1f MB |\n", l, s, m, lo, hi, a / 1024, b / 1024}'
}
