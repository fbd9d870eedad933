# make run   - install what is missing, build, start the game
# make test  - install what is missing, build, run every test (plain and sanitized)
# make bench - build, then run the drawing and game benchmarks (software GL on one thread)
#              and the grid route benchmark

JOBS      ?= $(shell nproc)
BUILD     ?= build
SANBUILD  ?= build-san
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all deps configure build run test test-plain test-san bench clean

all: build

deps:
	@sh scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release

$(SANBUILD)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(SANBUILD) $(CMAKE_GEN) \
	  -DCMAKE_BUILD_TYPE=Debug -DQUORRAL_SANITIZE=ON

configure: $(BUILD)/CMakeCache.txt

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/bin && ./quorral

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-san: deps $(SANBUILD)/CMakeCache.txt
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ctest --output-on-failure -j $(JOBS) -LE nosan

test: test-plain test-san

bench: build
	cd $(BUILD)/bin && LP_NUM_THREADS=0 ./drawing_benchmark --benchmark_repetitions=5
	cd $(BUILD)/bin && LP_NUM_THREADS=0 ./game_benchmark --benchmark_repetitions=5
	cd $(BUILD)/bin && ./path_benchmark --benchmark_repetitions=5

clean:
	rm -rf $(BUILD) $(SANBUILD)
