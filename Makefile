# Wraps CMake for the two everyday commands:
#   make demo   builds the tools and the emulated card, then a short tour of
#               them on a fresh emulated card
#   make check  installs what the build and tests need, builds and runs
#               every test
#   make deb    builds the Debian packages into build-deb/; make install-deb
#               also installs them
# check-asan runs the whole suite again under ASan and UBSan; check-busy runs
# it beside a busy loop per core (a machine half as fast), check-timed with
# every new emulated card's flash chip at a real chip's typical times; fuzz
# runs the format fuzz target for FUZZ_SECONDS.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps test-deps build demo check-build check check-busy check-timed check-asan deb install-deb fuzz sweep clean

all: build

deps:
	@scripts/install-deps.sh build

test-deps:
	scripts/install-deps.sh test

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUK_TESTS=OFF
	ninja -C $(BUILD)

# The tour builds quietly itself.
demo: deps
	@scripts/demo.sh $(BUILD)

check-build: test-deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUK_TESTS=ON
	ninja -C $(BUILD)

check: check-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

check-busy: check-build
	scripts/check_busy.sh $(BUILD)

check-timed: check-build
	cd $(BUILD) && RUKSIM_FLASH_TIMING=typical ctest --output-on-failure -j $(JOBS)

check-asan: test-deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRUK_SANITIZE=ON -DRUK_TESTS=ON
	ninja -C $(ASAN_BUILD)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

deb:
	scripts/install-deps.sh deb
	scripts/build-debs.sh build-deb

# apt-get takes the local files with a path, and their dependencies.
SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)
install-deb: deb
	$(SUDO) apt-get install -y $(patsubst %,./%,$(wildcard build-deb/*.deb))

# Power cuts during updates: every SWEEP_STRIDE-th bus write cycle, plain and
# torn, must leave a card the same update repairs (STRIDE=1: every cycle).
SWEEP_STRIDE ?= 16
sweep: build
	python3 tests/sweep/powercut_sweep.py $(BUILD)/bin --stride $(SWEEP_STRIDE)

fuzz:
	scripts/install-deps.sh fuzz
	scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz build-deb
