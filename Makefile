# Tarvi KDS — the commands that matter. Every target installs what is missing first.
#   make run    the display (offscreen with a screenshot when there is no screen)
#   make test   build everything and run every suite (under CI=true also the sanitizer build
#               and a fuzzing smoke run)
#   make bench  benchmarks (Release build)
#   make fuzz   every fuzz target for FUZZ_SECONDS each

SHELL := /bin/bash
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 120
CI ?=

# ccache: the same machine builds clean clones at other paths, so hash paths relative to here.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_MAXSIZE ?= 5G

CMAKE_COMMON := -G Ninja -Wno-dev

.PHONY: all bootstrap configure build test test-sanitizers fuzz-smoke run bench fuzz soak screenshots format clean

all: build

bootstrap:
	@scripts/bootstrap.sh

configure: bootstrap
	@cmake -S . -B $(BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) > $(BUILD).configure.log 2>&1 \
	  || { cat $(BUILD).configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: bootstrap
ifeq ($(CI),true)
	@$(MAKE) --no-print-directory test-sanitizers
	@$(MAKE) --no-print-directory fuzz-smoke
endif
	@$(MAKE) --no-print-directory build
	@cd $(BUILD) && ctest --output-on-failure --no-label-summary -j $(JOBS)

# The C++ libraries and their suites under AddressSanitizer + UndefinedBehaviorSanitizer.
test-sanitizers: bootstrap
	@cmake -S . -B build-asan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVI_SANITIZE=ON \
	  -DTARVI_WITH_UI=OFF -DTARVI_BENCH=OFF > build-asan.configure.log 2>&1 || { cat build-asan.configure.log; exit 1; }
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure --no-label-summary -j $(JOBS)

fuzz-smoke:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=60

fuzz: bootstrap
	@CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTARVI_FUZZ=ON -DTARVI_WITH_UI=OFF -DTARVI_TESTS=OFF > build-fuzz.configure.log 2>&1 \
	  || { cat build-fuzz.configure.log; exit 1; }
	@cmake --build build-fuzz -j $(JOBS)
	@scripts/run_fuzzers.sh build-fuzz $(FUZZ_SECONDS)

bench: bootstrap
	@cmake -S . -B build-bench $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DTARVI_WITH_UI=OFF -DTARVI_TESTS=OFF \
	  > build-bench.configure.log 2>&1 || { cat build-bench.configure.log; exit 1; }
	@cmake --build build-bench -j $(JOBS)
	@scripts/run_benchmarks.sh build-bench

# A few minutes of random faults against the write path (SOAK_SECONDS, 180 by default).
SOAK_SECONDS ?= 180
soak: bootstrap
	@cmake -S . -B build-bench $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DTARVI_WITH_UI=OFF -DTARVI_TESTS=OFF \
	  > build-bench.configure.log 2>&1 || { cat build-bench.configure.log; exit 1; }
	@cmake --build build-bench -j $(JOBS) --target soak_writes
	@build-bench/bench/soak_writes $(SOAK_SECONDS)

run: build
	@scripts/run.sh $(BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-fuzz build-bench build*.configure.log
