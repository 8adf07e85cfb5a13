# Quick start: `make run` segments the bundled sample page, `make test` runs every test.
# Both install what is missing (Debian packages, through apt-get) and build first.
#
#   make deps    install the missing Debian packages of PACKAGES (apt-get, as root or through sudo)
#   make build   configure and build in build/ (library, command, tests; the Python package when
#                Debian's Python, numpy and pybind11 are there)
#   make run     build, then segment examples/sample.png into out/sample.json and out/sample-overlay.png
#   make test    every configuration of CONFIGS, one after the other (see "Test configurations"
#                below); make test CONFIGS="normal asan" runs only those, make test-NAME runs one
#   make test-cross  the bit-identity tests on aarch64 and s390x, cross-built and run under qemu-user
#   make bench   build the benchmarks in build-bench/ and run them
#   make bench-python   figures of the Python package (bench/PYTHON_RESULTS.md)
#   make quality score blocks and regions on the pages with layout truth of bench/quality/: writes
#                bench/quality/RESULTS.md and overlays of the five worst pages in out/quality/
#   make fuzz    run each libFuzzer target for 5 minutes (make fuzz-ci: under a minute each)
#   make golden-update  rewrite tests/golden/expected/ from the current build (then review the diff)
#   make clean   remove every build folder (build/, build-*/) and out/

# Build folders are those of the configure presets (CMakePresets.json): build/ and build-NAME/.
BUILD       := build
BENCH_BUILD := build-bench
JOBS        ?= $(shell nproc)
CMAKE_ARGS  ?=
# The project's own builds treat warnings as errors (the presets set it too); a project that embeds
# blockseg does not.
WERROR      := -DBLOCKSEG_WERROR=ON

# Test configurations, each a configure, build and test preset of CMakePresets.json (fuzz excepted):
#   normal         library, command, tests and the Python package with GCC
#   asan           AddressSanitizer and UndefinedBehaviorSanitizer, every test
#   tsan           ThreadSanitizer: the library's thread tests and the command's -j batches
#   m32            the library and its tests as a 32-bit program (amd64 only)
#   clang          library, command and tests built with clang
#   cross-aarch64  reference, golden and fast-path tests for aarch64, under qemu-user (amd64 only)
#   cross-s390x    the same for big-endian s390x
#   fuzz           each libFuzzer target for FUZZ_CI_SECONDS from its seeds, all at once
CONFIGS ?= normal asan tsan m32 clang cross-aarch64 cross-s390x fuzz

ARCH := $(shell dpkg --print-architecture 2>/dev/null)

# The 32-bit build proves the 52-byte request record; Debian has g++-multilib for amd64 only.  The
# cross builds use clang with Debian's cross libraries (its GCC cross compilers conflict with
# g++-multilib) and qemu-user.
ifeq ($(ARCH),amd64)
MULTILIB := g++-multilib
CROSS    := qemu-user libstdc++-12-dev-arm64-cross binutils-aarch64-linux-gnu \
            libstdc++-12-dev-s390x-cross binutils-s390x-linux-gnu
endif

# Debian packages the build, the tests and the benchmarks need.
PACKAGES := g++ cmake make pkg-config binutils googletest libgtest-dev libbenchmark-dev \
            libleptonica-dev libtiff-dev libdeflate-dev libjpeg-dev libcli11-dev nlohmann-json3-dev libpugixml-dev libxml2-utils \
            python3 clang libclang-rt-14-dev $(MULTILIB) $(CROSS)

# The Python package and its tests (Debian's interpreter and its packages).
PACKAGES += python3-dev pybind11-dev python3-numpy python3-pil python3-pytest python3-setuptools \
            python3-wheel python3-build python3-venv python3-pip python3-pybind11
# Installed without the packages they recommend (Dask's pull in a whole scientific stack).
PACKAGES_LEAN := python3-distributed

# The Python package is built for Debian's interpreter, which sees Debian's Python packages (the
# python3 first on PATH may be another one).  PYTHON_ARGS is expanded when the build runs, after
# make deps.
PYTHON ?= $(shell command -p -v python3)
PYTHON_ARGS = $(shell $(PYTHON) -c 'import numpy' 2>/dev/null && [ -f /usr/include/pybind11/pybind11.h ] && \
                echo -DBLOCKSEG_BUILD_PYTHON=ON -DPython_EXECUTABLE=$(PYTHON))

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

BLOCKSEG := $(BUILD)/tools/blockseg/blockseg

.PHONY: all deps build run test test-normal test-asan test-tsan test-m32 test-clang test-cross \
        test-cross-aarch64 test-cross-s390x test-fuzz bench bench-python quality golden-update clean \
        fuzz fuzz-ci

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
	@missing=""; for p in $(PACKAGES_LEAN); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build: deps
	cmake --preset normal $(PYTHON_ARGS) $(CMAKE_ARGS)
	cmake --build --preset normal -j $(JOBS)

run: build
	mkdir -p out
	$(BLOCKSEG) examples/sample.png -o out/sample.json --overlay out/sample-overlay.png
	@echo "Blocks in out/sample.json, drawn on the page in out/sample-overlay.png"

test: $(addprefix test-,$(CONFIGS))

test-normal: build
	ctest --preset normal -j $(JOBS)

# The other configurations: each one's presets, configured, built and tested in build-NAME/.  The
# asan and tsan test presets stop at a sanitizer's first report (leaks included).
PRESET_TESTS := test-asan test-tsan test-clang
AMD64_TESTS  := test-m32 test-cross-aarch64 test-cross-s390x
ifeq ($(MULTILIB),)
$(AMD64_TESTS):
	@echo "$@: skipped, it needs the multilib and cross packages that Debian has for amd64 only"
else
PRESET_TESTS += $(AMD64_TESTS)
endif
$(PRESET_TESTS): test-%: deps
	cmake --preset $* $(CMAKE_ARGS)
	cmake --build --preset $* -j $(JOBS)
	ctest --preset $* -j $(JOBS)

test-cross: test-cross-aarch64 test-cross-s390x

test-fuzz: fuzz-ci

# The benchmarks also compare with Tesseract, which only they need: its packages are installed here.
bench: deps
	@missing=""; for p in libtesseract-dev tesseract-ocr-eng; do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DBLOCKSEG_BUILD_BENCH=ON \
	  -DBLOCKSEG_BUILD_TESTS=OFF -DBLOCKSEG_BUILD_TOOL=ON $(WERROR) $(CMAKE_ARGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/blockseg_bench --report=bench/RESULTS.md \
	  --command=$(BENCH_BUILD)/tools/blockseg/blockseg

# The scorer needs only Python's standard library; the command's JSON is its input.
QUALITY_OUT := out/quality
quality: build
	rm -rf $(QUALITY_OUT)
	mkdir -p $(QUALITY_OUT)/answers
	$(BLOCKSEG) -q -j $(JOBS) bench/quality/pages/*.png -o $(QUALITY_OUT)/answers/
	$(BUILD)/bench/quality/blockseg_region_timing bench/quality/pages/*.png > $(QUALITY_OUT)/timing.tsv
	python3 bench/quality/score.py --answers $(QUALITY_OUT)/answers --results bench/quality/RESULTS.md \
	  --timing $(QUALITY_OUT)/timing.tsv --blockseg $(BLOCKSEG) --overlays $(QUALITY_OUT)
	@echo "Scores in bench/quality/RESULTS.md, the worst pages drawn in $(QUALITY_OUT)/"

# The Python package's figures: per-call costs, threads and a Dask batch against the command.
bench-python: build
	PYTHONPATH=$(BUILD)/python $(PYTHON) bench/python_bench.py --command $(BLOCKSEG) --report bench/PYTHON_RESULTS.md

# libFuzzer targets, built with clang in build-fuzz/: make fuzz runs each for FUZZ_SECONDS on its
# growing corpus (fuzz/corpus-run/), make fuzz-ci for FUZZ_CI_SECONDS from its seeds alone.
FUZZ_SECONDS    ?= 300
FUZZ_CI_SECONDS ?= 45
fuzz: deps
	fuzz/run.sh --seconds $(FUZZ_SECONDS) --jobs $(JOBS)
fuzz-ci: deps
	fuzz/run.sh --ci --seconds $(FUZZ_CI_SECONDS) --jobs $(JOBS)

clean:
	rm -rf $(BUILD) build-*/ out

# A deliberate step: the golden files change only when someone means them to.
golden-update: build
	BLOCKSEG_GOLDEN_UPDATE=1 $(BUILD)/tests/golden/golden_test
	git status --short tests/golden/expected
