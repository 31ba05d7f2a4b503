# The two commands of the README: `make run` and `make test`.
PRESET ?= dev
BUILD_DIR := build/$(PRESET)
JOBS ?= 2
# CI turns warnings into errors.
CMAKE_EXTRA := $(if $(CI),-DOVINTA_WERROR=ON,)

.PHONY: run test build configure setup bench package clean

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

bench: build
	bench/run.sh $(BUILD_DIR)/bin

clean:
	rm -rf build
