#!/bin/sh
# The launcher of every test program in a tree built with
# -DSNAKEHUNT_SANITIZER=address-undefined (ctest runs the programs, and lists
# their tests at build time, through it).
#
# - LeakSanitizer reads tests/lsan.supp, which silences what system
#   libraries keep until exit and nothing of ours.
# - Mesa's software GL driver is loaded before the program starts, so it stays
#   mapped until the leak check at exit: when the window closes, Mesa unloads
#   the driver, and what the driver kept would otherwise be reported from an
#   unknown module that no suppression can name.
# - Any undefined behaviour stops the program with a stack trace.
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
for driver in /usr/lib/*/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so; do
  if [ -f "$driver" ]; then
    export LD_PRELOAD="$driver${LD_PRELOAD:+ $LD_PRELOAD}"
    # The driver now comes before the sanitizer runtime in the library list.
    export ASAN_OPTIONS="verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    break
  fi
done
exec "$@"
