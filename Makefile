# The two commands a fresh machine needs: `make run` and `make test`.
BUILD ?= build
# The data set `make run` plays: the default one the build writes, or DATA=DIR.
DATA ?= $(BUILD)/data
GENERATOR := Ninja

.PHONY: setup configure build run test sanitize bench clean

setup:
	@scripts/setup

configure: setup
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G $(GENERATOR)

build: configure
	@cmake --build $(BUILD)

run: build
	@cd $(DATA) && $(abspath $(BUILD))/qvntut8 $(ARGS)

# The million-frame soak (label "soak") runs only when asked: ctest -L soak.
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $$(nproc) -LE soak

# Address and undefined-behaviour sanitizers over the whole test suite.
sanitize: setup
	@test -f $(BUILD)-asan/build.ninja || cmake -S . -B $(BUILD)-asan -G $(GENERATOR) -DQVN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	@cmake --build $(BUILD)-asan
	@cd $(BUILD)-asan && ctest --output-on-failure -j $$(nproc) -LE soak

bench: build
	@$(BUILD)/bench/qvn_bench

clean:
	rm -rf $(BUILD) $(BUILD)-asan
