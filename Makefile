# Thin wrapper over CMake. `make run` starts the reader; `make test` runs every test twice:
# once as built, once under AddressSanitizer and UndefinedBehaviorSanitizer, except the
# end-to-end runs in real terminals, which run once, in the sanitized build, where they catch
# more; they wait on the reader's real pauses rather than use the CPU, so they run E2E_JOBS
# side by side, more than the cores. `make pictures` renders the reader's screens into
# docs/pictures. `make fuzz` runs each fuzz target for FUZZ_SECONDS, from the committed corpus;
# what it finds new stays in the build. `make bench` measures the reader beside less and writes
# the figures to bench/results.md. `make art` writes every picture and entry as .ans and .bin
# with a SAUCE record into build/art. `make format` lays out every C++ file as .clang-format says,
# which `make test` checks.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WEB_BUILD  ?= build-web
JOBS       ?= $(shell nproc)
E2E_JOBS   ?= 16
FUZZ_SECONDS ?= 60

.PHONY: all deps run test test-plain test-asan test-web test-webkit web bench-web pictures art fuzz bench format clean

# Configured again each time, so that a build made for the reader alone (make run) gains its tests
# and tools once their packages are there.
all: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUD_TESTS=ON > /dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/install-deps.sh

$(BUILD)/Makefile:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUD_TESTS=ON

$(ASAN_BUILD)/Makefile:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZUD_SANITIZE=ON -DZUD_TESTS=ON

# The reader alone: only what it needs is installed, and neither the tests nor the picture renderer
# are built first; a new build is configured with the tests only where their packages are there.
run:
	@tools/install-deps.sh --run
	@test -f $(BUILD)/Makefile || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target zud04
	cd $(BUILD) && ./Zud-04.Exe

# After the plain build and its tests, the sanitized build and the web edition go side by side:
# each spends much of its time waiting on real pauses or a browser, not on the CPU. Each one's
# output is held until it ends, so the two do not interleave.
test: test-plain
	@tools/install-deps.sh --web
	$(MAKE) --no-print-directory -j 2 --output-sync=target test-asan test-web

test-plain: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e

test-asan: deps $(ASAN_BUILD)/Makefile
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(E2E_JOBS) -L e2e

# The web edition: one page, $(WEB_BUILD)/index.html, from Emscripten; the content compiler and the
# page tool come from the native build. Debian's Emscripten runs its optimiser under Node, which
# finds Debian's own modules only through NODE_PATH when another Node comes first on the path.
WEB_ENV := NODE_PATH=/usr/share/nodejs
web: deps $(BUILD)/Makefile
	@tools/install-deps.sh --web
	cmake --build $(BUILD) -j $(JOBS) --target contentc web_page
	@test -f $(WEB_BUILD)/Makefile || $(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=MinSizeRel \
	    -DZUD_HOST_BUILD=$(abspath $(BUILD)) > /dev/null
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# The page through WebDriver in Chromium, Firefox and WebKitGTK: pictures, a walk, type-ahead, an
# error against the scripted host; its words for screen readers, the keyboard alone, phones.
WEB_ENGINES ?= chromium,firefox,webkit
test-web: web
	cmake --build $(BUILD) -j $(JOBS) --target render_pictures web_expected
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error && \
	    ZUD_ENGINES=$(WEB_ENGINES) ZUD_BUILD=$(abspath $(BUILD)) ZUD_PAGE=$(abspath $(WEB_BUILD))/index.html node --test

test-webkit:
	$(MAKE) --no-print-directory test-web WEB_ENGINES=webkit

bench-web: web
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error && \
	    ZUD_PAGE=$(abspath $(WEB_BUILD))/index.html node bench.mjs $(abspath bench/results.md)

pictures: all
	cmake --build $(BUILD) --target pictures

art: all
	cmake --build $(BUILD) --target art

$(FUZZ_BUILD)/Makefile:
	@tools/install-deps.sh --fuzz
	CC=clang-16 CXX=clang++-16 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUD_FUZZ=ON

# A crash stops the run and leaves its input in $(FUZZ_BUILD)/crashes/.
fuzz: $(FUZZ_BUILD)/Makefile
	@tools/install-deps.sh --fuzz
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@mkdir -p $(FUZZ_BUILD)/crashes
	@for target in $$(cat $(FUZZ_BUILD)/fuzz/targets.txt); do \
	    mkdir -p $(FUZZ_BUILD)/corpus/$$target; \
	    echo "== fuzz_$$target for $(FUZZ_SECONDS) s"; \
	    $(FUZZ_BUILD)/fuzz/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -max_len=8192 -print_final_stats=1 \
	        -artifact_prefix=$(FUZZ_BUILD)/crashes/$$target- \
	        $(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target || exit 1; \
	done

# Configured again after the install, so that Google Benchmark is found when it has just come.
bench: deps $(BUILD)/Makefile
	@tools/install-deps.sh --bench
	cmake -S . -B $(BUILD) -DZUD_TESTS=ON > /dev/null
	cmake --build $(BUILD) -j $(JOBS) --target zud04 reader_bench micro_bench
	$(BUILD)/bench/micro_bench --benchmark_out=$(BUILD)/bench/micro.txt --benchmark_out_format=console
	$(BUILD)/bench/reader_bench $(BUILD)/Zud-04.Exe --results bench/results.md --micro $(BUILD)/bench/micro.txt
	$(MAKE) bench-web

# Lays out every tracked C++ file as .clang-format says, which make test checks.
format:
	git ls-files -z '*.cpp' '*.hpp' | xargs -0 $$(command -v clang-format-14 || echo clang-format) -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
