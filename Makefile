# Zeitplanordnerei: a small front end over CMake.
#   make          build everything
#   make run      build and start vurede in a ready working directory (run/)
#   make test     build and run every test, then the unit tests under ASan and UBSan
#   make dist     build and lay out the distribution directory (dist/: install, info, termpack)
#   make bench    build and run the benchmarks
#   make fuzz     build the fuzz targets (clang) and run each SECONDS long (default 30)
#   make format   apply .clang-format (make format-check: only say whether it would change anything)
#   make tidy     build, then clang-tidy over the product code (.clang-tidy; tools/run-tidy)
#   make deb      build the Debian package with the Debian tools (deb/vurede_VERSION_ARCH.deb)
#   make install  install the programs, stripped (PREFIX=/usr/local): PREFIX/lib/vurede and
#                 PREFIX/bin/vurede
# Every command first checks the Debian packages of tools/debian-packages (tools/require-packages):
# as root it installs the missing ones, otherwise it names them and stops.

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?=
RUN_DIR ?= run
PREFIX ?= /usr/local
DIST_DIR ?= dist

.PHONY: all packages build run dist deb test test-unit test-asan bench fuzz format format-check tidy \
  install clean

all: build

packages:
	@./tools/require-packages

build: packages
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# In the ready working directory drive C: is that directory, unless VUREDE_DRIVE_C says otherwise,
# so that the delivered settings (data path "C:") find the sample data at once.
run: build
	./tools/prepare-run-dir $(BUILD) $(RUN_DIR)
	cd $(RUN_DIR) && VUREDE_DRIVE_C="$${VUREDE_DRIVE_C:-$$PWD}" exec ./vurede

dist: build
	./tools/make-dist $(BUILD) $(DIST_DIR)

# DEB_BUILD_OPTIONS is passed on (nocheck, parallel=N; parallel defaults to JOBS).
deb: packages
	JOBS=$(JOBS) ./tools/build-deb deb

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	$(MAKE) test-asan

test-asan: packages
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVUREDE_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -L unit --timeout 300

bench: build
	./tools/run-benchmarks $(BUILD)

SECONDS ?= 30
fuzz: packages
	JOBS=$(JOBS) ./tools/run-fuzz $(SECONDS)

format: packages
	clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check: packages
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

# The build's compile commands (CMAKE_EXPORT_COMPILE_COMMANDS) name every file with its flags.
tidy: build
	JOBS=$(JOBS) ./tools/run-tidy $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
