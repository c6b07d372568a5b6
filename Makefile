# Zeitplanordnerei: a small front end over CMake.
#   make          build everything
#   make run      build and start vurede in a ready working directory (run/)
#   make test     build and run every test, then the unit tests under ASan and UBSan
#   make dist     build and lay out the distribution directory (dist/: install, info, termpack)
#   make bench    build and run the benchmarks
#   make format   apply .clang-format

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?=
RUN_DIR ?= run
DIST_DIR ?= dist

.PHONY: all build run dist test test-unit test-asan bench format clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# In the ready working directory drive C: is that directory, unless VUREDE_DRIVE_C says otherwise,
# so that the delivered settings (data path "C:") find the sample data at once.
run: build
	./tools/prepare-run-dir $(BUILD) $(RUN_DIR)
	cd $(RUN_DIR) && VUREDE_DRIVE_C="$${VUREDE_DRIVE_C:-$$PWD}" exec ./vurede

dist: build
	./tools/make-dist $(BUILD) $(DIST_DIR)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	$(MAKE) test-asan

test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVUREDE_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -L unit --timeout 300

bench: build
	./tools/run-benchmarks $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
