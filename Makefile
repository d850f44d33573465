# Front door: make run | make check (= make test + make test-windows + make test-desktops) | make build | make windows | make bench | make package | make demo
.PHONY: all deps test-deps build run check test test-debug test-asan test-desktops windows test-windows fuzz fuzz-smoke bench package demo clean format tidy

all: build

# The tests build with warnings as errors; `make build` and `make run` leave
# the user's build to the default (warnings only). The setting is kept in
# build/'s cache, so a later `make run` there compiles nothing again.
WERROR := -DYZ_WARNINGS_AS_ERRORS=ON
TESTS := -DYZ_BUILD_TESTS=ON

# Every build uses all cores unless told otherwise, as in
# `make run CMAKE_BUILD_PARALLEL_LEVEL=4`; cmake --build reads the variable.
CMAKE_BUILD_PARALLEL_LEVEL ?= $(shell nproc)
export CMAKE_BUILD_PARALLEL_LEVEL

deps:
	@scripts/install-deps.sh build

test-deps:
	@scripts/install-deps.sh build test

# The program alone: the tests are built by the targets that run them.
build: deps
	cmake --preset default
	cmake --build --preset default --target yanzhou-search

run: build
	@scripts/run-bar.sh

# Every test: the quick suite, the Windows program under Wine, then the
# desktop matrix.
check:
	$(MAKE) --no-print-directory test
	$(MAKE) --no-print-directory test-windows
	$(MAKE) --no-print-directory test-desktops

test: test-deps
	$(MAKE) --no-print-directory test-debug test-asan fuzz-smoke

test-debug:
	cmake --preset default $(WERROR) $(TESTS)
	cmake --build --preset default
	ctest --preset default

test-asan:
	cmake --preset asan $(TESTS)
	cmake --build --preset asan
	ctest --preset asan

# The bar under the window managers, panels and input method of the
# mainstream desktops (KDE, GNOME, Xfce, LXQt, i3); large packages, so kept
# out of `make test`.
test-desktops:
	@scripts/install-deps.sh build test desktops
	cmake --preset default $(WERROR) $(TESTS)
	cmake --build --preset default
	ctest --preset desktops

# The Windows program, cross-built: build-windows/yanzhou-search.exe, a
# 32-bit executable with nothing to install beside it.
windows:
	@scripts/install-deps.sh windows
	@scripts/build-windows-deps.sh build-windows/deps
	cmake --preset windows
	cmake --build --preset windows

# Its rule tests and end-to-end tests, under Wine.
test-windows: windows
	ctest --preset windows

package:
	@scripts/install-deps.sh build package
	cmake --preset package
	cmake --build --preset package
	cpack --preset package
	@ls -1 build-package/*.deb

# A tour on a private X server for a machine with no desktop: screenshots
# land in build/demo/ and the address the browser would open is printed.
demo: build
	@scripts/install-deps.sh demo
	@PYTHONPATH=tests/e2e /usr/bin/python3 -B scripts/demo.py build/yanzhou-search build/demo

fuzz: test-deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	@scripts/run-fuzzers.sh $(or $(SECONDS),60)

# Start-up, memory, idle cost, click latency, the address rule and growth,
# side by side with their references; the table goes to build/bench/results.md.
bench:
	@scripts/install-deps.sh build bench
	cmake --preset release
	cmake --build --preset release --target yz-bench-programs
	PYTHONPATH=tests/e2e /usr/bin/python3 -B bench/run_bench.py --build build-release --out build/bench

# A short run of every fuzzer on its corpus, so the targets keep building and
# the seeds keep passing; `make fuzz` is the real search.
fuzz-smoke:
	cmake --preset fuzz
	cmake --build --preset fuzz
	@scripts/run-fuzzers.sh 10

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Over every target, so the tests' generated headers are there to read.
tidy: test-deps
	cmake --preset default $(TESTS)
	cmake --build --preset default
	git ls-files '*.cpp' | grep -v -e '^fuzz/' -e '^tools/' -e '^bench/' | xargs clang-tidy -p build --quiet

clean:
	rm -rf build build-release build-package build-asan build-fuzz build-windows
