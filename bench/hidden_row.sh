# What the hidden-state benchmarks (fullscreen_hidden.sh, unseen_hidden.sh)
# share: the fly's and the X server's CPU and the fly's wake-ups over RUN
# seconds, printed as one row of their table. Sourced; RUN, HZ and
# cpu_ticks/wakeups (tests/e2e/lib/suite.sh) come from the caller.

percent() { awk -v t="$1" -v hz="$HZ" -v s="$RUN" 'BEGIN {printf "%.2f %%", 100 * t / hz / s}'; }

measure_row() {  # case fly-pid x-pid
  local t0 s0 x0 t1 s1 x1
  t0=$(cpu_ticks "$2") s0=$(wakeups "$2") x0=$(cpu_ticks "$3")
  sleep "$RUN"
  t1=$(cpu_ticks "$2") s1=$(wakeups "$2") x1=$(cpu_ticks "$3")
  printf '| %s | %s | %s | %s |\n' "$1" "$(percent $((t1 - t0)))" "$((s1 - s0))" "$(percent $((x1 - x0)))"
}
