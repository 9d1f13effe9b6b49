# Entry points: `make run`, `make test`, `make bench`. Each installs what is missing first.
#
# Two build trees:
#   build/          what `make test` builds and runs: clang, unoptimised, warnings as errors.
#                   clang at -O0 compiles this tree about three times faster than an optimised
#                   GCC build, which keeps a cold CI run short on a 2-core machine.
#   build-release/  what `make run` starts and `make bench` measures: GCC, optimised.
# ccache (when installed) is shared by both and by fresh clones of the repository.
BUILD ?= build
RELEASE ?= build-release
JOBS ?= $(shell nproc)

export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: deps configure configure-release build build-release run install test bench format

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O0 \
	  -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DTESSERY_WERROR=ON -DTESSERY_BENCH=OFF

configure-release: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc \
	  -DCMAKE_CXX_COMPILER=g++ -DTESSERY_WERROR=ON -DTESSERY_TESTS=OFF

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

bench: build-release
	scripts/run-benchmarks $(RELEASE)

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i
