# Entry points: `make run`, `make test`, `make bench`. Each installs what is missing first.
#
# Build trees:
#   build/          what `make test` builds and runs: clang, unoptimised, warnings as errors.
#                   clang at -O0 compiles this tree about three times faster than an optimised
#                   GCC build, which keeps a cold CI run short on a 2-core machine.
#   build-release/  what `make run` starts and `make bench` measures: GCC, optimised.
#   build-sanitize/ what `make test-sanitize` builds and runs: the engine's tests (no
#                   windows) under AddressSanitizer and UndefinedBehaviorSanitizer, clang.
#   build-tsan/     what `make test-tsan` builds and runs: the same tests under
#                   ThreadSanitizer, clang.
# ccache (when installed) is shared by all and by fresh clones of the repository.
BUILD ?= build
RELEASE ?= build-release
SANITIZE ?= build-sanitize
TSAN ?= build-tsan
# The ctest labels of the engine (TESSERY_ENGINE_LABELS in CMakeLists.txt).
ENGINE_LABELS := ^(platform|extensions|file_stream|token_naming|database|indexing|data|live|document|updates|capture_one|corvane)$$
# The scale road's tree: optimised as build-release/, with the UI probe built in.
BENCH_GUI ?= build-bench-gui
JOBS ?= $(shell nproc)

export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: deps deps-run configure configure-release configure-sanitize configure-tsan build build-release run install \
	test test-sanitize test-tsan bench bench-compare bench-gui bench-gui-long-text format

# What building and running need (`make run`), and that with what the tests and benchmarks
# need (`make test`, `make bench`).
deps-run:
	scripts/install-deps run

deps:
	scripts/install-deps test

# The test tree checks the standard library's preconditions: reading an empty optional or
# indexing past a container's end stops the test at once instead of reading garbage.
# The benchmarks are compiled here too (ctest does not run them), so one that no longer
# builds fails the tests.
configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O0 \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O0 -D_GLIBCXX_ASSERTIONS" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DTESSERY_WERROR=ON -DTESSERY_BENCH=ON

# `make run` builds no benchmarks, so it needs no benchmark library; `make bench` turns
# them on in the same tree.
RELEASE_BENCH ?= OFF
configure-release: $(if $(filter ON,$(RELEASE_BENCH)),deps,deps-run)
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc \
	  -DCMAKE_CXX_COMPILER=g++ -DTESSERY_WERROR=ON -DTESSERY_TESTS=OFF -DTESSERY_BENCH=$(RELEASE_BENCH)

# -O1 keeps the instrumented tests quick; line tables name the lines in reports. Every
# undefined-behaviour report stops the test (-fno-sanitize-recover), as an ASan one does.
SANITIZE_FLAGS := -O1 -gline-tables-only -fno-omit-frame-pointer -fsanitize=address,undefined \
	-fno-sanitize-recover=undefined
configure-sanitize: deps
	cmake -S . -B $(SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS_DEBUG="$(SANITIZE_FLAGS)" \
	  -DCMAKE_CXX_FLAGS_DEBUG="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
	  -DTESSERY_WERROR=ON -DTESSERY_BENCH=OFF -DTESSERY_UI_PROBE=OFF

# ThreadSanitizer cannot share a process with AddressSanitizer, hence a tree of its own.
TSAN_FLAGS := -O1 -gline-tables-only -fno-omit-frame-pointer -fsanitize=thread
configure-tsan: deps
	cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS_DEBUG="$(TSAN_FLAGS)" \
	  -DCMAKE_CXX_FLAGS_DEBUG="$(TSAN_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
	  -DTESSERY_WERROR=ON -DTESSERY_BENCH=OFF -DTESSERY_UI_PROBE=OFF

build: configure
	cmake --build $(BUILD) -j $(JOBS)

build-release: configure-release
	cmake --build $(RELEASE) -j $(JOBS)

# The desktop entry, icon and shotlist file type go into the user's data folder, so
# documents open from the file manager and the open dialog knows the type.
install: configure-release
	cmake --build $(RELEASE) -j $(JOBS) --target tessery
	scripts/install-desktop $(RELEASE)/app/shell/tessery

run: install
	$(RELEASE)/app/shell/tessery

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-sanitize: configure-sanitize
	cmake --build $(SANITIZE) -j $(JOBS) --target engine_tests
	cd $(SANITIZE) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/sanitize/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$(CURDIR)/scripts/sanitize/ubsan.supp \
	  ctest --output-on-failure -j $(JOBS) --timeout 900 -L '$(ENGINE_LABELS)'

# Every race report fails its test (halt_on_error). Qt is not built with the sanitizer:
# what its own code does through malloc, memcpy and the like is left unchecked
# (ignore_noninstrumented_modules), and the suppressions name the places where its
# unseen locks make reports of their own, each with its reason. The tests that start a
# process are left out: scripts/sanitize/tsan-skip lists them and says why.
TSAN_SKIP = $(shell sed -e 's/\#.*//' -e '/^[[:space:]]*$$/d' scripts/sanitize/tsan-skip | paste -sd'|')
test-tsan: configure-tsan
	cmake --build $(TSAN) -j $(JOBS) --target engine_tests
	cd $(TSAN) && \
	  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$(CURDIR)/scripts/sanitize/tsan.supp \
	  ctest --output-on-failure -j $(JOBS) --timeout 900 -L '$(ENGINE_LABELS)' -E '$(TSAN_SKIP)'

bench:
	$(MAKE) build-release RELEASE_BENCH=ON
	scripts/run-benchmarks $(RELEASE)

# This tree's benchmarks beside those of another optimised tree (BASE=<build tree>, such
# as build-release/ of a worktree of the commit before a change), run in turns ROUNDS times.
BENCHES ?= bench_live_stream bench_catch_up bench_monitoring
ROUNDS ?= 5
bench-compare:
	@test -n "$(BASE)" || { echo "bench-compare: name the tree to compare with: BASE=<build tree>" >&2; exit 2; }
	$(MAKE) build-release RELEASE_BENCH=ON
	scripts/compare-benchmarks -n $(ROUNDS) $(BASE) $(RELEASE) $(BENCHES)

# The scale road under Xvfb (not part of `make test`): the optimised window on a
# 100,000-file shoot while files stream in; its summary goes to $(BENCH_GUI)/bench-summary.tsv.
bench-gui: deps
	cmake -S . -B $(BENCH_GUI) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc \
	  -DCMAKE_CXX_COMPILER=g++ -DTESSERY_WERROR=ON -DTESSERY_TESTS=OFF -DTESSERY_UI_PROBE=ON
	cmake --build $(BENCH_GUI) -j $(JOBS) --target tessery scale-road-document
	python3 app/e2e/scale_road.py --tessery $(BENCH_GUI)/app/shell/tessery \
	  --document-maker $(BENCH_GUI)/bench/scale-road-document --summary $(BENCH_GUI)/bench-summary.tsv

# The long-text road under Xvfb: the same optimised window opening 1,000 shots, one with a
# nickname of 100 MiB, until every shot shows; its summary goes to
# $(BENCH_GUI)/long-text-summary.tsv.
bench-gui-long-text: deps
	cmake -S . -B $(BENCH_GUI) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc \
	  -DCMAKE_CXX_COMPILER=g++ -DTESSERY_WERROR=ON -DTESSERY_TESTS=OFF -DTESSERY_UI_PROBE=ON
	cmake --build $(BENCH_GUI) -j $(JOBS) --target tessery long-text-document
	python3 app/e2e/long_text_road.py --tessery $(BENCH_GUI)/app/shell/tessery \
	  --document-maker $(BENCH_GUI)/bench/long-text-document --summary $(BENCH_GUI)/long-text-summary.tsv

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i
