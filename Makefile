# Entry points.  `make run` builds and starts the program; `make test` builds
# with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test;
# `make bench` builds optimised and runs the benchmarks.  Each installs the
# Debian packages it needs first.
JOBS ?= $(shell nproc)
BUILD ?= build

.PHONY: all deps run test bench clean

all: run

deps:
	@scripts/install-deps

run: deps
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DTBY_TESTS=OFF
	cmake --build $(BUILD)/release -j $(JOBS)
	@scripts/run-program $(BUILD)/release

test: deps
	cmake -S . -B $(BUILD)/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DTBY_SANITIZE=ON
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DTBY_TESTS=OFF -DTBY_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	@for b in $(BUILD)/bench/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD)
