# Thin wrapper over CMake. `make run` starts the reader; `make test` runs every test twice:
# once as built, once under AddressSanitizer and UndefinedBehaviorSanitizer. `make pictures`
# renders the reader's screens into docs/pictures. `make bench` measures the reader beside less
# and writes the figures to bench/results.md.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: all deps run test test-plain test-asan pictures bench clean

all: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/install-deps.sh

$(BUILD)/Makefile:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/Makefile:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZUD_SANITIZE=ON

run: all
	cd $(BUILD) && ./Zud-04.Exe

test: test-plain test-asan

test-plain: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps $(ASAN_BUILD)/Makefile
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

pictures: all
	cmake --build $(BUILD) --target pictures

bench: all
	cmake --build $(BUILD) -j $(JOBS) --target reader_bench micro_bench
	$(BUILD)/bench/micro_bench --benchmark_out=$(BUILD)/bench/micro.txt --benchmark_out_format=console
	$(BUILD)/bench/reader_bench $(BUILD)/Zud-04.Exe --results bench/results.md --micro $(BUILD)/bench/micro.txt

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
