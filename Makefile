# NVX: `make run` plays the sample game, `make test` runs every test. Both install what is missing first.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-sanitize fuzz fuzz-build fuzz-long golden bench format clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	bash scripts/run-sample.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests built with clang and the address and undefined-behaviour sanitizers.
test-sanitize: deps
	CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=None \
	  -DCMAKE_CXX_FLAGS="-O1 -g" -DCMAKE_C_FLAGS="-O1 -g" -DNVX_BENCH=OFF \
	  -DNVX_SANITIZE=address,undefined $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# libFuzzer programs with a short smoke run each.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DNVX_FUZZ=ON -DNVX_SANITIZE=address,undefined
	cmake --build build-fuzz -j $(JOBS)
	cd build-fuzz && ctest -L fuzz --output-on-failure

# Only the libFuzzer programs (ASan and UBSan), without the tests and the sample.
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DNVX_FUZZ=ON -DNVX_SANITIZE=address,undefined
	cmake --build build-fuzz -j $(JOBS) --target fuzz-targets

# Every fuzz target for FUZZ_TIME seconds, JOBS at a time, then executions and coverage per target:
# `make fuzz-long FUZZ_TIME=3600`. FUZZ_TARGETS picks some (`FUZZ_TARGETS="settings png"`).
FUZZ_TIME ?= 600
FUZZ_TARGETS ?=
fuzz-long: fuzz-build
	bash fuzz/fuzz-long.sh build-fuzz $(FUZZ_TIME) $(JOBS) $(FUZZ_TARGETS)

# Regenerates the end-to-end golden frames after an intended change of the picture.
golden: build
	cmake --build $(BUILD) --target golden

bench: build
	$(BUILD)/bin/nvx-bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-fuzz
