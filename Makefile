# The two commands a fresh machine needs: `make run` and `make test`.
BUILD ?= build
# The browser build: a static site in $(WEB)/site, made from the native
# build's data set; `make serve` serves it on PORT of the loopback address.
WEB ?= build-web
PORT ?= 8070
# The data set `make run` plays: the default one the build writes, or DATA=DIR.
DATA ?= $(BUILD)/data
GENERATOR := Ninja
# Where `make install` puts the programs, the data set and the man pages.
PREFIX ?= /usr/local
# What `make run` and `make install` need: no tests, fuzz targets or benchmarks.
RUN_TARGETS := qvntut8 qvntool dataset

.PHONY: setup configure build programs run web serve test sanitize bench bench-web install clean

setup:
	@scripts/setup

configure: setup
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G $(GENERATOR)

build: configure
	@cmake --build $(BUILD)

programs: configure
	@cmake --build $(BUILD) --target $(RUN_TARGETS)

run: programs
	@cd $(DATA) && $(abspath $(BUILD))/qvntut8 $(ARGS)

web: programs
	@test -f $(WEB)/build.ninja || emcmake cmake -S . -B $(WEB) -G $(GENERATOR) -DQVN_WINDOW=OFF \
	  -DCMAKE_BUILD_TYPE=Release -DQVN_NATIVE_BUILD=$(abspath $(BUILD))
	@cmake --build $(WEB)

serve: web
	@node web/serve.mjs $(WEB)/site $(PORT)

# The native tests, then the engine's tests under node and the page in
# Chromium. The million-frame soak (label "soak") runs only when asked:
# ctest -L soak.
test: build web
	@cd $(BUILD) && ctest --output-on-failure -j $$(nproc) -LE soak
	@cd $(WEB) && ctest --output-on-failure -j $$(nproc)

# Address and undefined-behaviour sanitizers over the whole test suite.
sanitize: setup
	@test -f $(BUILD)-asan/build.ninja || cmake -S . -B $(BUILD)-asan -G $(GENERATOR) -DQVN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	@cmake --build $(BUILD)-asan
	@cd $(BUILD)-asan && ctest --output-on-failure -j $$(nproc) -LE soak

install: programs
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The benchmark report: Google Benchmark's cases, then the sweep of depths
# and the start pose and the long view of the default level, each beside the
# fill limit and the textbook caster in interleaved rounds, pinned to one
# core (BENCH_CORE) where taskset is at hand. docs/performance.md reads it.
BENCH_CORE ?= 2
PIN := $(shell command -v taskset >/dev/null 2>&1 && echo taskset -c $(BENCH_CORE))
BENCH_TOOL = cd $(DATA) && $(PIN) $(abspath $(BUILD))/qvntool bench --no-window --against $(abspath $(BUILD))/bench
bench: build
	@$(PIN) $(BUILD)/bench/qvn_bench
	@$(BENCH_TOOL) --sweep
	@$(BENCH_TOOL) --at 416,352,976
	@$(BENCH_TOOL) --at 5856,6304,756

# The same frame benchmark built for wasm under node beside the native one.
bench-web: build web
	@PIN="$(PIN)" scripts/bench-web $(BUILD)/bench/qvn_frames $(WEB)/qvn_frames.js $(DATA)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(WEB)
