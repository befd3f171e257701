#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds
# the library and the tests a second time with AddressSanitizer and
# UndefinedBehaviorSanitizer (folder build-asan) and runs the tests there too.
#   scripts/test.sh                  both passes
#   scripts/test.sh --sanitize-only  only the sanitizer pass
set -euo pipefail
cd "$(dirname "$0")/.."

plain=1
case "${1:-}" in
  "") ;;
  --sanitize-only) plain=0 ;;
  *) echo "usage: $0 [--sanitize-only]" >&2; exit 2 ;;
esac

./scripts/setup.sh --test
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
jobs=$(nproc 2>/dev/null || echo 2)
# Each build in the background is a process group of its own, so that a
# failing step ends it whole, the compilers under ninja included.
set -m

# The same build type at -O1, so that the stacks stay readable and the run
# stays short. Only our code is instrumented; Qt and SDL are not.
build_sanitized() {
  local sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" &&
  cmake --build build-asan -j "$jobs" --target quiltra_tests
}

# The benchmarks and the artwork tools: no test runs them, but they must
# build.
build_rest() {
  cmake --build build -j "$jobs"
}

# A build beside the tests gives way to them: the tests wait on timers,
# windows and the screen against their deadlines, a build on nothing.
beside_tests() {
  renice -n 10 -p "$BASHPID" >/dev/null 2>&1 || true
  "$@"
}

rest=
if [ "$plain" -eq 1 ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  # First what the tests run: the game and the test programs.
  cmake --build build -j "$jobs" --target quiltra quiltra_tests
  # The plain tests spend much of their time waiting on tunes and timers, so
  # the sanitizer build goes on meanwhile; its output is shown if it fails.
  beside_tests build_sanitized > build/sanitizer-build.log 2>&1 &
  sanitized=$!
  trap 'kill -- -"$sanitized" 2>/dev/null || true' EXIT
  ctest --test-dir build -j "$jobs" --output-on-failure
  if ! wait "$sanitized"; then
    cat build/sanitizer-build.log
    echo "the sanitizer build failed" >&2
    exit 1
  fi
  # The rest of the plain build goes on beside the sanitizer's tests, which
  # wait on tunes as well.
  beside_tests build_rest > build/rest-build.log 2>&1 &
  rest=$!
  trap 'kill -- -"$rest" 2>/dev/null || true' EXIT
else
  build_sanitized
fi

# Only the QtTest programs: the end-to-end, install and command-line tests
# need the game itself, which this pass does not build. The music stress
# runs three times as long as in the plain pass: instrumented, that is some
# 25 ends of its tune and over 150 switches, file changes, effects and
# interrupted drags crossing between the threads, each a chance for the
# sanitizers to see a fault.
status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
QUILTRA_STRESS_SECONDS=30 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure -L qttest || status=$?

if [ -n "$rest" ]; then
  if ! wait "$rest"; then
    cat build/rest-build.log
    echo "the build of the benchmarks and tools failed" >&2
    exit 1
  fi
  trap - EXIT
fi
exit "$status"
