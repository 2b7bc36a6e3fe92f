# The two commands: `make demo` and `make test`. Both set the machine up,
# configure and build first, as do `make soak` (the long runs that `make test`
# leaves out: 2,000 kills of a saving program and a thousand device resets,
# with their figures), `make play` (the add-on in the simulated game, in a
# window on the current display) and `make dist` (the release zip).
# `make test-repeat` runs the Windows tests REPEAT times over (5) and says how
# many runs passed; it is not part of `make test`.
JOBS  ?= $(shell nproc)
# Tests at once: as many as the Windows build has desktops for its game tests
# (CMakeLists.txt: three for each CPU, as memory allows) unless set.
TEST_JOBS ?=
REPEAT ?= 5
HOST  := build/host
WIN   := build/win
FONTPACK := $(CURDIR)/$(HOST)/tools/fontpack/fontpack

.PHONY: all setup configure build test test-repeat soak demo play dist bench fuzz clean

all: build

setup:
	scripts/setup

configure: setup
	cmake -S . -B $(HOST) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake -S . -B $(WIN) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake \
	  -DVELLMARED_FONTPACK=$(FONTPACK) >/dev/null

build: configure
	cmake --build $(HOST) -j $(JOBS)
	cmake --build $(WIN) -j $(JOBS)

# The tests of both builds run in one ctest run over build/, whose tests file
# lists the two: they share the TEST_JOBS, the longest of either start first and
# one summary gives the result of all. ctest starts the tests that others wait
# for before the rest: the last Windows test waits for the fuzz run too, so
# that the fuzz run's minute starts with the first Windows tests.
test: build
	printf '%s\n' '# The tests of both builds (make test).' 'subdirs("host" "win")' \
	  'set_tests_properties(wine_programs_leave_nothing_running PROPERTIES DEPENDS settings_fuzz_60s)' \
	  >build/CTestTestfile.cmake
	ctest --test-dir build --output-on-failure -j $(or $(TEST_JOBS),$$(cat $(WIN)/desktop-count)) -LE soak \
	  --resource-spec-file $(CURDIR)/$(WIN)/desktops.json

test-repeat: build
	scripts/test-repeat $(REPEAT) $(TEST_JOBS)

soak: build
	ctest --test-dir $(WIN) --verbose -L soak -j 2

demo: build
	scripts/demo

play: build
	scripts/play

dist: build
	scripts/dist $(WIN) dist

bench: build
	scripts/bench

fuzz: build
	scripts/fuzz

clean:
	rm -rf build dist
