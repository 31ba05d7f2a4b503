# The two commands of the README: `make run` and `make test`.
PRESET ?= dev
BUILD_DIR := build/$(PRESET)
JOBS ?= 2
# CI turns warnings into errors.
CMAKE_EXTRA := $(if $(CI),-DOVINTA_WERROR=ON,)

.PHONY: run test build configure setup bench package fuzz format format-check clean

setup:
	@scripts/setup

configure: setup
	@cmake --preset $(PRESET) $(CMAKE_EXTRA) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/ovinta

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# A Debian package of the optimised build, in build/release/package/.
package:
	@$(MAKE) --no-print-directory build PRESET=release
	cd build/release && cpack -G DEB

# Every picture reader, the list-file reading and the output naming under libFuzzer,
# FUZZ_SECONDS each (FUZZ_TARGETS picks some); fails when one finds a fault.
FUZZ_SECONDS ?= 180
fuzz: setup
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) $(if $(FUZZ_TARGETS),FUZZ_TARGETS="$(FUZZ_TARGETS)") $(if $(FUZZ_SEED),FUZZ_SEED=$(FUZZ_SEED)) scripts/fuzz

bench: build
	bench/run.sh $(BUILD_DIR)/bin

# Every C and C++ file of the tree in the house format (.clang-format); format-check
# changes nothing and fails naming the files that differ.
FORMAT_FILES = git ls-files -z '*.c' '*.cpp' '*.h'
format: setup
	@$(FORMAT_FILES) | xargs -0 clang-format -i

format-check: setup
	@$(FORMAT_FILES) | xargs -0 clang-format --dry-run --Werror

clean:
	rm -rf build
