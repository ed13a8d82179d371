# Entry points: `make test` (what CI runs), `make test-sanitize`, `make test-tsan`, `make run`, `make fuzz`, `make bench`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
ifeq ($(CI),true)
  WERROR := -DTK58_WERROR=ON
endif

# What `make run` runs: the program, its libraries, the module libraries it loads from the program
# folder (a new module library adds its target here) and the files of the program folder. The peers
# under sim/ are Python and need no build.
RUN_TARGETS := TK58 Protocol Platform Memory Bluetooth DABRadio HDRadio SiriusXm MediaControl media_fixture_maker program_resources sim_navi

.PHONY: deps build build-run test build-sanitize test-sanitize run fuzz bench clean

deps:
	@tools/install-deps

build: deps
	cmake --preset default $(WERROR) >/dev/null
	cmake --build --preset default -j $(JOBS)

build-run: deps
	cmake --preset default $(WERROR) >/dev/null
	cmake --build --preset default -j $(JOBS) --target $(RUN_TARGETS)

test: build
	ctest --preset default

build-sanitize: deps
	cmake --preset sanitize $(WERROR) >/dev/null
	cmake --build --preset sanitize -j $(JOBS)

test-sanitize: build-sanitize
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitizers/lsan.supp \
	  ctest --preset sanitize

# ThreadSanitizer: the end-to-end tests start the program from build-tsan/bin, so it runs under it too.
.PHONY: build-tsan test-tsan
build-tsan: deps
	cmake --preset tsan $(WERROR) >/dev/null
	cmake --build --preset tsan -j $(JOBS)

test-tsan: build-tsan
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tools/sanitizers/tsan.supp \
	  ctest --preset tsan

# Options of tools/run, e.g. make run RUN_OPTIONS=--sxm-present (the MCU reports the satellite tuner).
RUN_OPTIONS ?=
run: build-run
	tools/run $(RUN_OPTIONS)

fuzz: deps
	cmake --preset fuzz $(WERROR) >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_all
	tools/run-fuzz build-fuzz/fuzz $(FUZZ_SECONDS)

bench: build
	tools/run-bench

clean:
	rm -rf build build-sanitize build-tsan build-fuzz
