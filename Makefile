# The two commands of the README:
#   make run    installs what is missing, builds and starts the program
#   make test   installs what is missing, builds, and runs every test: once in
#               the normal build and once built with AddressSanitizer and
#               UndefinedBehaviorSanitizer, with each fuzzer run for 30 s
BUILD_DIR ?= build
SANITIZE_DIR ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 300
# Every optional part is required here, so that `make test` runs every kind of
# test and a missing tool stops the build instead of leaving tests out. A plain
# `cmake -S . -B <dir>` adds each part only when its tools are found.
OPTIONAL_PARTS ?= -DVELMORA_XVFB_TESTS=ON -DVELMORA_WAYLAND_TESTS=ON -DVELMORA_FUZZ=ON -DVELMORA_BENCH=ON

.PHONY: run test bench fuzz build sanitize-build configure deps clean

run: build
	./$(BUILD_DIR)/velmora

# The normal build's tests run while the sanitizer build compiles; see
# scripts/run-every-test.
test: build
	scripts/run-every-test $(BUILD_DIR) $(SANITIZE_DIR) $(JOBS) $(OPTIONAL_PARTS)

# Benchmarks and whole-program figures; see bench/README.md.
bench: deps
	bench/run-benchmarks $(abspath $(BUILD_DIR))

# Each text-conversion fuzzer for FUZZ_SECONDS; see fuzz/run-fuzzers.
fuzz: deps
	FUZZ_BUILD_DIR=$(abspath $(BUILD_DIR))/fuzz-build fuzz/run-fuzzers $(FUZZ_SECONDS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

configure: deps
	cmake -S . -B $(BUILD_DIR) $(OPTIONAL_PARTS)

sanitize-build: deps
	cmake -S . -B $(SANITIZE_DIR) -DVELMORA_SANITIZE=ON $(OPTIONAL_PARTS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)

deps:
	scripts/install-deps

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
