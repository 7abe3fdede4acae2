# The two commands a fresh machine needs: `make run` and `make test`.
# Each target first installs what its purpose needs (scripts/setup PROFILE).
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

# A build folder that `make run` makes leaves out the tests, benchmarks and
# fuzz targets, and so needs none of their libraries; the targets that need
# them turn them on in the same folder, and `make run` then still builds only
# the programs. The cross builds join only for `make test` and `make cross`.
CACHE := $(BUILD)/CMakeCache.txt
CMAKE_NATIVE := cmake -S . -B $(BUILD) -G $(GENERATOR)
CONFIGURE_PLAY := test -f $(BUILD)/build.ninja || $(CMAKE_NATIVE) -DQVN_TESTS=OFF
CONFIGURE_TESTS := { test -f $(BUILD)/build.ninja && grep -qx 'QVN_TESTS:BOOL=ON' $(CACHE); } || \
  $(CMAKE_NATIVE) -DQVN_TESTS=ON
CONFIGURE_CROSS := { test -f $(BUILD)/build.ninja && grep -qx 'QVN_TESTS:BOOL=ON' $(CACHE) && \
  grep -qx 'QVN_CROSS:BOOL=ON' $(CACHE); } || $(CMAKE_NATIVE) -DQVN_TESTS=ON -DQVN_CROSS=ON
# make test's builds turn every warning into an error: the main one, and a
# second native one in Release without the window, so that each configuration
# users build stays clean and passes its tests.
CONFIGURE_TEST := { test -f $(BUILD)/build.ninja && grep -qx 'QVN_TESTS:BOOL=ON' $(CACHE) && \
  grep -qx 'QVN_CROSS:BOOL=ON' $(CACHE) && grep -qx 'QVN_WERROR:BOOL=ON' $(CACHE); } || \
  $(CMAKE_NATIVE) -DQVN_TESTS=ON -DQVN_CROSS=ON -DQVN_WERROR=ON
STRICT := $(BUILD)-strict
CONFIGURE_STRICT := test -f $(STRICT)/build.ninja || cmake -S . -B $(STRICT) -G $(GENERATOR) \
  -DCMAKE_BUILD_TYPE=Release -DQVN_WINDOW=OFF -DQVN_WERROR=ON
BUILD_PROGRAMS := cmake --build $(BUILD) --target programs
BUILD_WEB := { test -f $(WEB)/build.ninja || emcmake cmake -S . -B $(WEB) -G $(GENERATOR) -DQVN_WINDOW=OFF \
  -DCMAKE_BUILD_TYPE=Release -DQVN_NATIVE_BUILD=$(abspath $(BUILD)); } && cmake --build $(WEB)

.PHONY: setup programs run install package web serve build test cross sanitize bench bench-web clean

setup:
	@scripts/setup play

programs:
	@scripts/setup play
	@$(CONFIGURE_PLAY)
	@$(BUILD_PROGRAMS)

run: programs
	@cd $(DATA) && $(abspath $(BUILD))/qvntut8 $(ARGS)

install: programs
	@cmake --install $(BUILD) --prefix $(PREFIX)

# build/qvntut8_VERSION_ARCH.deb
package:
	@scripts/setup package
	@$(CONFIGURE_PLAY)
	@$(BUILD_PROGRAMS)
	@cd $(BUILD) && cpack -G DEB

web:
	@scripts/setup web
	@$(CONFIGURE_PLAY)
	@$(BUILD_PROGRAMS)
	@$(BUILD_WEB)

serve: web
	@node web/serve.mjs $(WEB)/site $(PORT)

# Everything native: the programs, the tests, the benchmarks and fuzz targets.
build:
	@scripts/setup test
	@$(CONFIGURE_TESTS)
	@cmake --build $(BUILD)

# Every test: the native ones, the engine's on aarch64, Windows and wasm,
# the page in Chromium. The million-frame soak (label "soak") runs only when
# asked: ctest -L soak.
test:
	@scripts/setup test --npm
	@$(CONFIGURE_TEST)
	@cmake --build $(BUILD) --target all cross
	@$(BUILD_WEB)
	@$(CONFIGURE_STRICT)
	@cmake --build $(STRICT)
	@cd $(BUILD) && ctest --output-on-failure -j $$(nproc) -LE soak
	@cd $(STRICT) && ctest --output-on-failure -j $$(nproc) -LE soak
	@cd $(WEB) && ctest --output-on-failure -j $$(nproc)

# The engine built and tested for the other machines only.
cross:
	@scripts/setup test
	@$(CONFIGURE_CROSS)
	@cmake --build $(BUILD) --target cross
	@cd $(BUILD) && ctest --output-on-failure -j $$(nproc) -L crossplatform

# Address and undefined-behaviour sanitizers over the whole test suite.
sanitize:
	@scripts/setup test
	@test -f $(BUILD)-asan/build.ninja || cmake -S . -B $(BUILD)-asan -G $(GENERATOR) -DQVN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	@cmake --build $(BUILD)-asan
	@cd $(BUILD)-asan && ctest --output-on-failure -j $$(nproc) -LE soak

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
	rm -rf $(BUILD) $(BUILD)-asan $(STRICT) $(WEB)
