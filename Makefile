# The two entry points of the README: `make run` and `make test`. Both install what is
# missing, configure and build first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build run test test-asan test-memcheck bench package format clean

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tolvane

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Every test, built with AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of
# its own; CMakeLists.txt gives the tests the sanitizers' options.
ASAN_BUILD ?= build-asan

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_SANITIZE=ON

test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# FFmpeg's assembly (swscale's converters, the decoders) is not instrumented, so the
# sanitizers do not see what it writes; memcheck does. The tests that decode and convert
# pictures run under it.
MEMCHECK_TESTS = test_decoder test_framesizes test_loading

test-memcheck: build
	for t in $(MEMCHECK_TESTS); do \
		QT_QPA_PLATFORM=offscreen valgrind -q --error-exitcode=1 \
			--suppressions=tests/valgrind.supp $(BUILD)/$$t || exit 1; \
	done

# `make bench CASES="scrub 20s-1080p"` runs only the named cases; see docs/performance.md.
bench: build
	QT_QPA_PLATFORM=offscreen TOLVANE_BENCH_REPORT=$(BUILD)/bench-report.md \
		$(BUILD)/tolvane_bench $(CASES)

# The Debian package, $(BUILD)/tolvane_<version>_<architecture>.deb; its dependencies come from
# dpkg-shlibdeps. Install it with `apt-get install ./$(BUILD)/tolvane_*.deb`.
package: build
	cd $(BUILD) && cpack -G DEB

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
