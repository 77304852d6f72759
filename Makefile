# make test  — install what is missing, build everything with AddressSanitizer + UndefinedBehaviorSanitizer and
#              run every test (fuzz corpora replayed too), then the framework's threads under ThreadSanitizer.
# make build — configure and build only (the sanitizer build). A compiler warning fails it, as it fails `make demo`.
# make bench — build and run the benchmarks (a release build of their own; not part of `make test` or CI); each
#              prints its figures. Run it on a quiet machine. The soak runs SOAK_SECONDS (300); SOAK_SECONDS=3600
#              gives the hour-long one.
# make fuzz  — every fuzz harness under libFuzzer (clang) for FUZZ_SECONDS each.
# make demo  — one session on loopback against the scripted technician of tests/peer (scripts/demo); status 0 only
#              when the whole road completed. It has a lean build of its own (no sanitizers, no optimisation).
BUILD_DIR ?= build
TSAN_DIR ?= build-tsan
DEMO_DIR ?= build-demo
BENCH_DIR ?= build-bench
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 30
SOAK_SECONDS ?= $(or $(ORVANTA_SOAK_SECONDS),300)
JOBS ?= $(shell nproc)

# Let clones in other folders share compiled objects through ccache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# Precompiled headers are cached too.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
# clang compiles this code in about half the time g++ takes.
export CC := clang
export CXX := clang++

# A sanitizer report fails the test that caused it (the build also stops at the first undefined behaviour).
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS ?= suppressions=$(CURDIR)/tests/lsan_qt.supp:print_suppressions=0

.PHONY: bootstrap configure build test unit-test tsan-configure tsan-build tsan-test bench fuzz clean demo

bootstrap:
	./scripts/bootstrap

# $(call configure_dir,<build dir>,<cmake arguments>): configures the folder unless it was configured with exactly
# these arguments (ninja configures again by itself when a CMake file changes), so that a run with nothing changed
# builds nothing.
define configure_dir
	@if [ ! -f $(1)/build.ninja ] || [ "$$(cat $(1)/.make-configure 2>/dev/null)" != "$(strip $(2))" ]; then \
		cmake -S . -B $(1) -G Ninja $(2) >/dev/null && echo "$(strip $(2))" > $(1)/.make-configure; fi
endef

# QML is not compiled ahead of time in the test and demo builds (it only speeds up loading views).
configure: bootstrap
	$(call configure_dir,$(BUILD_DIR),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_ASAN=ON -DORVANTA_BUILD_BENCH=OFF \
		-DORVANTA_QML_CACHEGEN=OFF -DORVANTA_WERROR=ON)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Tests spend much of their time waiting on servers, windows and timers: TEST_JOBS at twice the cores runs twice
# as many at once as there are cores (on two cores the test phase went from 21 to 13 minutes); the default is one
# a core. A test that fails fails the run: none is run a second time.
TEST_JOBS ?= $(JOBS)

unit-test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(TEST_JOBS)

# The framework's threads under ThreadSanitizer, in a build of its own without Qt.
tsan-configure: bootstrap
	$(call configure_dir,$(TSAN_DIR),-DORVANTA_TSAN=ON -DORVANTA_WITH_QT=OFF -DORVANTA_BUILD_BENCH=OFF \
		-DORVANTA_WERROR=ON)

tsan-build: tsan-configure
	cmake --build $(TSAN_DIR) -j $(JOBS) --target tsan_tests

# ThreadSanitizer waits a whole second at exit whenever a thread still runs (its default atexit_sleep_ms), in
# nearly every test program; a tenth of it keeps a window for races at exit at a tenth of the cost.
tsan-test: tsan-build
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 atexit_sleep_ms=100" ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) -L tsan

test: unit-test tsan-test

bench: bootstrap
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTA_BUILD_BENCH=ON >/dev/null
	cmake --build $(BENCH_DIR) -j $(JOBS) --target benchmarks
	@# Each prints its own figures; the X ones start a private Xvfb when no display opens.
	@for b in $(BENCH_DIR)/bench/*_bench; do echo "== $$(basename $$b)"; \
		ORVANTA_SOAK_SECONDS=$(SOAK_SECONDS) $$b || exit 1; echo; done

fuzz: bootstrap
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_FUZZ=ON \
		-DORVANTA_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	ctest --test-dir $(FUZZ_DIR) --output-on-failure -j $(JOBS) -L fuzz

# Builds only what the demo runs (the demo build of the client and the click window), then runs it.
demo: bootstrap
	$(call configure_dir,$(DEMO_DIR),-DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-DNDEBUG -DORVANTA_QML_CACHEGEN=OFF \
		-DORVANTA_BUILD_BENCH=OFF -DORVANTA_WERROR=ON)
	cmake --build $(DEMO_DIR) -j $(JOBS) --target OrvantaDemo demo_click_window
	./scripts/demo --build-dir $(DEMO_DIR)

clean:
	rm -rf $(BUILD_DIR) $(TSAN_DIR) $(BENCH_DIR) $(FUZZ_DIR) $(DEMO_DIR)
