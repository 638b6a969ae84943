# Thin wrappers over the CMake presets. `make run` and `make test` install what is missing first.
PRESET ?= dev
JOBS   ?= $(shell nproc)
BUILD   = build/$(PRESET)
PORT   ?=
ARGS   ?=

.PHONY: deps configure build test run bench asan fuzz summaries screenshot clean

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

run: build
	@scripts/run "$(BUILD)" "$(PORT)" $(ARGS)

screenshot: build
	@scripts/screenshot "$(BUILD)"

bench:
	@$(MAKE) --no-print-directory build PRESET=release
	@scripts/bench build/release $(ARGS)

asan:
	@$(MAKE) --no-print-directory test PRESET=asan

# A short run of the interpreter's fuzz target from an empty corpus, bounded in time.
FUZZ_SECONDS ?= 120
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@mkdir -p build/fuzz/corpus
	@cd build/fuzz && ./fuzz/interpreter_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=512 corpus

# Regenerates the expected outcome of every capture replay from the current interpreter.
summaries: build
	@$(BUILD)/tests/receiver/replay_summaries --write tests/data "$(abspath ../shared/data/nmea)"

clean:
	rm -rf build
