# Quick start: `make run` segments the bundled sample page, `make test` runs every test.
# Both install what is missing (Debian packages, through apt-get) and build first.
#
#   make deps    install the missing Debian packages of PACKAGES (apt-get, as root or through sudo)
#   make build   configure and build in build/ (library, command, tests; the Python package when
#                Debian's Python, numpy and pybind11 are there)
#   make run     build, then segment examples/sample.png into out/sample.json and out/sample-overlay.png
#   make test    the whole suite through CTest: normal build (build/), AddressSanitizer and
#                UndefinedBehaviorSanitizer build (build-asan/), and on amd64 a 32-bit build of the
#                library and its tests (build-m32/), then each fuzz target for a short bounded time
#   make bench   build the benchmarks in build-bench/ and run them
#   make bench-python   figures of the Python package (bench/PYTHON_RESULTS.md)
#   make quality score blocks and regions on the pages with layout truth of bench/quality/: writes
#                bench/quality/RESULTS.md and overlays of the five worst pages in out/quality/
#   make fuzz    run each libFuzzer target for 5 minutes (make fuzz-ci: under a minute each)
#   make golden-update  rewrite tests/golden/expected/ from the current build (then review the diff)
#   make clean   remove the build directories and out/

BUILD       ?= build
ASAN_BUILD  ?= build-asan
M32_BUILD   ?= build-m32
BENCH_BUILD ?= build-bench
JOBS        ?= $(shell nproc)
CMAKE_ARGS  ?=
# The project's own builds treat warnings as errors; a project that embeds blockseg does not.
WERROR      := -DBLOCKSEG_WERROR=ON

ARCH := $(shell dpkg --print-architecture 2>/dev/null)

# The 32-bit build proves the 52-byte request record; Debian has g++-multilib for amd64 only.
ifeq ($(ARCH),amd64)
MULTILIB := g++-multilib
endif

# Debian packages the build, the tests and the benchmarks need.
PACKAGES := g++ cmake make pkg-config binutils googletest libgtest-dev libbenchmark-dev \
            libleptonica-dev libtiff-dev libdeflate-dev libjpeg-dev libcli11-dev nlohmann-json3-dev libpugixml-dev libxml2-utils \
            python3 clang libclang-rt-14-dev $(MULTILIB)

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

# The sanitizer build stops at the first error of either sanitizer, leaks included.
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 \
                 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: bench-python
.PHONY: all deps build run test test-normal test-asan test-m32 bench quality golden-update clean fuzz fuzz-ci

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
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(WERROR) $(PYTHON_ARGS) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ ! -x $(BLOCKSEG) ]; then \
	  echo "make run: $(BLOCKSEG) was not built: the blockseg command is not part of this checkout yet" >&2; \
	  exit 1; \
	fi
	mkdir -p out
	$(BLOCKSEG) examples/sample.png -o out/sample.json --overlay out/sample-overlay.png
	@echo "Blocks in out/sample.json, drawn on the page in out/sample-overlay.png"

test: test-normal test-asan test-m32 fuzz-ci

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBLOCKSEG_SANITIZE=ON $(WERROR) $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# The library and its tests as a 32-bit program, without the command (there is no 32-bit Leptonica);
# GoogleTest is built from the sources of Debian's googletest package.
test-m32: deps
ifeq ($(MULTILIB),)
	@echo "test-m32: skipped, g++-multilib is not available on $(ARCH)"
else
	cmake -S . -B $(M32_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 \
	  -DBLOCKSEG_BUILD_TOOL=OFF -DBLOCKSEG_GTEST_FROM_SOURCE=ON $(WERROR) $(CMAKE_ARGS)
	cmake --build $(M32_BUILD) -j $(JOBS)
	cd $(M32_BUILD) && ctest --output-on-failure -j $(JOBS)
endif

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
	rm -rf $(BUILD) $(ASAN_BUILD) $(M32_BUILD) $(BENCH_BUILD) out

# A deliberate step: the golden files change only when someone means them to.
golden-update: build
	BLOCKSEG_GOLDEN_UPDATE=1 $(BUILD)/tests/golden/golden_test
	git status --short tests/golden/expected
