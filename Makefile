# Entry points.  `make run` builds and starts the program (ARGS its arguments); `make test` builds
# with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test;
# `make bench` builds optimised and runs the benchmarks; `make fuzz` builds the
# parsers' fuzz targets with clang and runs each for FUZZ_SECONDS.  Each
# installs the Debian packages it needs first.
JOBS ?= $(shell nproc)
BUILD ?= build
FUZZ_SECONDS ?= 60
# Arguments for the program that `make run` starts.
ARGS ?=
FUZZ_TARGETS = condition criteria sql

.PHONY: all deps run test bench fuzz disks journey-shots clean

all: run

deps:
	@scripts/install-deps

run: deps
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DTBY_TESTS=OFF
	cmake --build $(BUILD)/release -j $(JOBS)
	@scripts/run-program $(BUILD)/release $(ARGS)

test: deps
	cmake -S . -B $(BUILD)/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DTBY_SANITIZE=ON
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS)

# The user's journeys under Xvfb, a screenshot per step, dialog and box in
# $(BUILD)/journey-shots, for a person to look at; not part of make test.
journey-shots: deps
	cmake -S . -B $(BUILD)/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DTBY_SANITIZE=ON
	cmake --build $(BUILD)/test -j $(JOBS) --target journeys_test tabulyst tabulyst-setup tabulyst-sample
	scripts/journey-shots $(BUILD)/test $(BUILD)/journey-shots

disks: deps
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DTBY_TESTS=OFF
	cmake --build $(BUILD)/release -j $(JOBS) --target disks

bench: deps
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DTBY_TESTS=OFF -DTBY_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	@for b in $(BUILD)/bench/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

# New inputs go to the build tree's corpus; the committed seeds in
# fuzz/corpus are only read.
fuzz: deps
	@scripts/install-deps clang libclang-rt-14-dev
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
		-DTBY_FUZZ=ON -DTBY_TESTS=OFF
	cmake --build $(BUILD)/fuzz -j $(JOBS) $(foreach t,$(FUZZ_TARGETS),--target fuzz_$(t))
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p $(BUILD)/fuzz/corpus/$$t; \
		echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
		$(BUILD)/fuzz/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=5 -max_len=4096 \
			-dict=fuzz/language.dict -artifact_prefix=$(BUILD)/fuzz/ \
			$(BUILD)/fuzz/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

clean:
	rm -rf $(BUILD)
