# make test  — install what is missing, build everything, run every test (also the framework under TSan).
# make build — configure and build only.
BUILD_DIR ?= build
TSAN_DIR ?= build-tsan
JOBS ?= $(shell nproc)

# Let clones in other folders share compiled objects through ccache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: bootstrap configure build test unit-test tsan-test clean

bootstrap:
	./scripts/bootstrap

configure: bootstrap
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

unit-test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The framework's threads under ThreadSanitizer, in a build of its own without Qt.
tsan-test: bootstrap
	cmake -S . -B $(TSAN_DIR) -G Ninja -DORVANTA_TSAN=ON -DORVANTA_WITH_QT=OFF -DORVANTA_BUILD_BENCH=OFF >/dev/null
	cmake --build $(TSAN_DIR) -j $(JOBS) --target tsan_tests
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) -L tsan

test: unit-test tsan-test

clean:
	rm -rf $(BUILD_DIR) $(TSAN_DIR)
