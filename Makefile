# make run   - install what is missing, build, start the game
# make test  - install what is missing, build, run every test (plain and sanitized)
# make bench - build, then run the drawing, game, desktop cost, mouse read, network and rasterizer
#              benchmarks, the 3D engine's loading (models and worlds) and hit-test
#              benchmark, the INI look-ups in a small and a large document and the opening
#              of movies too long to read whole; the drawing
#              ones with llvmpipe on one thread (LP_NUM_THREADS=0) and with its default
#              threads; then the handheld front end's triangle rate and the 3D engine's
#              lit meshes and shadows against plain GL
#              and the grid route benchmark, the handheld's effect conversion against
#              SDL_mixer's loader, and the handheld's frame and blitter on the
#              model of its machine, its BLITFRAME against SDL2's keyed blit and its
#              fight frame's instructions under callgrind
# make test-tsan - the network tests under ThreadSanitizer (not part of make test: about two
#                  minutes of processor time to build)
# make run-handheld - build the handheld program, lay out its SD card, run it on the model
# make test-arm - the handheld program and its tests built for 32-bit ARM and run under
#                 qemu-arm, its files and frames compared with this machine's build
#                 (ARM_LABELS=<ctest label regex> ARM_TARGETS=<targets> for a part of it)

JOBS      ?= $(shell nproc)
BUILD     ?= build
SANBUILD  ?= build-san
TSANBUILD ?= build-tsan
ARMBUILD  ?= build-arm
ARM_LABELS ?= .
ARM_TARGETS ?=
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all deps configure build run test test-plain test-san bench clean run-handheld
.PHONY: test-tsan test-arm

all: build

deps:
	@sh scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release

$(SANBUILD)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(SANBUILD) $(CMAKE_GEN) \
	  -DCMAKE_BUILD_TYPE=Debug -DQUORRAL_SANITIZE=ON

$(TSANBUILD)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(TSANBUILD) $(CMAKE_GEN) \
	  -DCMAKE_BUILD_TYPE=Debug -DQUORRAL_TSAN=ON

configure: $(BUILD)/CMakeCache.txt

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/bin && ./quorral

# The handheld program on the model of its machine; its card lies under
# HANDHELD_CARD, which the model takes as the machine's root folder.
HANDHELD_CARD ?= $(BUILD)/handheld-card
run-handheld: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target quorral_handheld quorral_media -j $(JOBS)
	sh scripts/handheld-card $(BUILD)/bin $(HANDHELD_CARD)
	cd $(HANDHELD_CARD)/mnt/sd/quorral && QUORRAL_HANDHELD_ROOT=$(abspath $(HANDHELD_CARD)) ./quorral_handheld
	@echo "The machine's record:"; cat $(HANDHELD_CARD)/device_commands.txt

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-san: deps $(SANBUILD)/CMakeCache.txt
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ctest --output-on-failure -j $(JOBS) -LE nosan

test: test-plain test-san

# Only the network tests: they are the engine's threads.
test-tsan: deps $(TSANBUILD)/CMakeCache.txt
	cmake --build $(TSANBUILD) -j $(JOBS) --target net_tests net_default_port_tests
	cd $(TSANBUILD) && ctest --output-on-failure -j $(JOBS) -L '^net$$' -LE fuzz

bench: build
	cd $(BUILD)/bin && LP_NUM_THREADS=0 ./drawing_benchmark --benchmark_repetitions=5
	cd $(BUILD)/bin && ./drawing_benchmark --benchmark_repetitions=5
	cd $(BUILD)/bin && LP_NUM_THREADS=0 xvfb-run -a ./drawing_benchmark --window --benchmark_filter='^(Game|Fight)Scene|Keyed|Empty' --benchmark_repetitions=5
	cd $(BUILD)/bin && xvfb-run -a ./drawing_benchmark --window --benchmark_filter='^(Game|Fight)Scene|Keyed|Empty' --benchmark_repetitions=5
	cd $(BUILD)/bin && LP_NUM_THREADS=0 ./game_benchmark --benchmark_repetitions=5
	cd $(BUILD)/bin && ./game_benchmark --benchmark_repetitions=5
	cd $(BUILD)/bin && LP_NUM_THREADS=0 ./desktop_cost_benchmark
	cd $(BUILD)/bin && ./desktop_cost_benchmark
	cd $(BUILD)/bin && ./mouse_read_benchmark
	cd $(BUILD)/bin && ./net_benchmark
	cd $(BUILD)/bin && ./scene3d_benchmark --benchmark_repetitions=5
	cd $(BUILD)/bin && ./ini_document_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	cd $(BUILD)/bin && ./movie_open_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	cd $(BUILD)/bin && ./swr_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	cd $(BUILD)/bin && LP_NUM_THREADS=0 ./fixed_gl_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	cd $(BUILD)/bin && LP_NUM_THREADS=0 ./scene3d_gl_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	cmake --build $(BUILD) -j $(JOBS) --target path_benchmark
	cd $(BUILD)/bin && ./path_benchmark --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
	cd $(BUILD)/bin && ./handheld_benchmark --benchmark_repetitions=5
	cd $(BUILD)/bin && SDL_AUDIODRIVER=dummy ./handheld_effect_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	cmake --build $(BUILD) -j $(JOBS) --target sdl_blit_benchmark handheld_blitframe_benchmark handheld_fight_instructions
	cd $(BUILD)/bin && ./sdl_blit_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	cd $(BUILD)/bin && ./handheld_blitframe_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	sh scripts/handheld-fight-instructions $(BUILD)/bin 60

clean:
	rm -rf $(BUILD) $(SANBUILD) $(TSANBUILD)

# The handheld targets for 32-bit ARM (armel) in $(ARMBUILD)/build, their
# libraries in $(ARMBUILD)/sysroot, run under qemu-arm. This machine's
# build gives the media generator and the other side of the file and frame
# comparisons. Left out under the emulator: tests that start the test
# program again (the emulator cannot exec an ARM program) and the one that
# sees a program that cannot start (the emulator forks where posix_spawn
# shares memory, so the failure shows as exit code 127); and the MIDI tune
# heard repeating, all of it the mixer's synthesizer, the same library on
# both machines, which takes 7 s emulated.
ARM_EXCLUDED := -DataListDeath.ReadingPastTheEndOrWithoutAListEndsWithError20:RandomInt.DrawsFromTheGenerator:SystemCommandsTest.RunProgramWithRealChildren:MusicRepeatTest.*
test-arm: deps $(BUILD)/CMakeCache.txt
	@sh scripts/install-deps arm
	cmake --build $(BUILD) -j $(JOBS) --target mediagen quorral_handheld quorral_media cross_machine_files
	sh scripts/arm-sysroot $(abspath $(ARMBUILD))/sysroot
	cmake -S . -B $(ARMBUILD)/build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/ArmToolchain.cmake -DQUORRAL_HANDHELD_ONLY=ON \
	  -DQUORRAL_ARM_SYSROOT=$(abspath $(ARMBUILD))/sysroot \
	  -DQUORRAL_HOST_MEDIAGEN=$(abspath $(BUILD))/tools/bin/mediagen \
	  -DQUORRAL_HOST_BUILD=$(abspath $(BUILD))
	cmake --build $(ARMBUILD)/build -j $(JOBS) $(if $(ARM_TARGETS),--target $(ARM_TARGETS))
	cd $(ARMBUILD)/build && GTEST_FILTER='$(ARM_EXCLUDED)' ctest --output-on-failure -j $(JOBS) -L '$(ARM_LABELS)'
