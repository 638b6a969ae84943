# Thin wrappers over the CMake presets. `make run` and `make test` install what is missing first:
# `make run` only what the program and the simulator need, and builds only those two
# (release, quietly); `make test` everything.
PRESET ?= dev
JOBS   ?= $(shell nproc)
BUILD   = build/$(PRESET)
PORT   ?=
ARGS   ?=

.PHONY: deps configure build test run package bench asan fuzz faults summaries screenshot clean

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

run:
	@scripts/install-deps --run
	@scripts/build-quiet app
	@scripts/run build/app "$(PORT)" $(ARGS)

# The Debian package build/app/kx4-receiver_<version>_amd64.deb.
package:
	@scripts/install-deps --package
	@cmake --preset app >/dev/null
	@cpack --preset app

screenshot: build
	@scripts/screenshot "$(BUILD)"

bench:
	@$(MAKE) --no-print-directory build PRESET=release
	@scripts/bench build/release $(ARGS)

asan:
	@$(MAKE) --no-print-directory test PRESET=asan

# The fuzz targets from their corpora, each bounded: the interpreter for FUZZ_RUNS executions
# or FUZZ_SECONDS, whichever comes first, then the report save for SAVE_FUZZ_SECONDS, then the
# sentence room for NMEA_FUZZ_SECONDS. Each runs in FUZZ_WORKERS processes at once (libFuzzer's
# fork mode: the runs are counted over all of them, and a crash in any stops the run with its
# input saved here). No allocation stacks are
# recorded (a crash is rerun from its saved input for those): they cost more than the code under
# test. The interpreter's run counts edges, not how often each is hit: hit counts reward inputs
# that save again and again, each save costing the whole view, while the save itself has a
# target of its own.
FUZZ_RUNS         ?= 10000000
FUZZ_SECONDS      ?= 600
SAVE_FUZZ_SECONDS ?= 60
NMEA_FUZZ_SECONDS ?= 60
FUZZ_WORKERS      ?= $(JOBS)
FUZZ_ENV = ASAN_OPTIONS=malloc_context_size=0:max_malloc_fill_size=0

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@mkdir -p build/fuzz/corpus build/fuzz/corpus-save
	@cd build/fuzz && $(FUZZ_ENV) ./fuzz/interpreter_fuzz -fork=$(FUZZ_WORKERS) \
		-runs=$(FUZZ_RUNS) -max_total_time=$(FUZZ_SECONDS) -max_len=512 -use_counters=0 corpus
	@cd build/fuzz && $(FUZZ_ENV) ./fuzz/reportsave_fuzz -fork=$(FUZZ_WORKERS) \
		-max_total_time=$(SAVE_FUZZ_SECONDS) -max_len=512 corpus-save
	@mkdir -p build/fuzz/corpus-nmea
	@cd build/fuzz && $(FUZZ_ENV) ./fuzz/nmea_fuzz -fork=$(FUZZ_WORKERS) \
		-max_total_time=$(NMEA_FUZZ_SECONDS) -max_len=4096 corpus-nmea

# The real program under faults (lost devices, refusing folders, second openers, signals, bad
# input, a burst and a day's soak), bounded in time; prints a table, fails when a scenario fails.
faults: build
	@cmake --build --preset $(PRESET) -j $(JOBS) --target fault_suite
	@scripts/faults "$(BUILD)"

# Regenerates the expected outcome of every capture replay from the current interpreter.
summaries: build
	@$(BUILD)/tests/receiver/replay_summaries --write tests/data "$(abspath ../shared/data/nmea)"

clean:
	rm -rf build
