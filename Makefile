# Entry points; everything below goes through CMake + Ninja in build/.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Warnings stay warnings on a developer's machine; CI passes WERROR=ON.
WERROR ?= OFF

# Sanitizer builds live beside the normal one and run the same suite. Their options and
# suppressions come from tools/sanitizers/ (see the comments there).
ASAN_BUILD_DIR ?= build-asan
TSAN_BUILD_DIR ?= build-tsan
SANITIZER_DIR := $(CURDIR)/tools/sanitizers
ASAN_ENV_WITH = ASAN_OPTIONS=detect_leaks=$(1):check_initialization_order=1 \
	LSAN_OPTIONS=suppressions=$(SANITIZER_DIR)/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=suppressions=$(SANITIZER_DIR)/ubsan.supp:print_stacktrace=1:halt_on_error=1
ASAN_ENV = $(call ASAN_ENV_WITH,1)
# Test programs the sanitizer run takes without its leak checker for now (see the file: it is
# meant to be empty).
ASAN_PENDING := $(shell grep -v -e '^\#' -e '^ *$$' tools/sanitizers/asan-pending.txt 2>/dev/null | paste -sd'|')
ASAN_CTEST_EXCLUDE := $(if $(ASAN_PENDING),-E '^($(ASAN_PENDING))$$')
# More ctest arguments for the sanitizer run (`-R '^test_models$$'` runs one program).
ASAN_CTEST_ARGS ?=
# ASAN_LOW_DISK=1 links, runs and removes the test programs a few at a time instead of keeping them
# all (an interface test program is about 250 MB, the others tens of MB); CI uses it
# (tools/sanitizers/run-low-disk.py).
ASAN_LOW_DISK ?= 0
# The low-disk run (CI's) compiles the benchmarks too, to keep them compiling with warnings as errors
# (a developer's build links them); the other keeps every program it links and leaves them out.
ASAN_BENCH = $(if $(filter 1,$(ASAN_LOW_DISK)),ON,OFF)
# With ASAN_LOW_DISK=1, the number of test programs run at once (they wait more than they compute).
ASAN_TEST_JOBS ?= $(JOBS)
# With ASAN_LOW_DISK=1, ASAN_PHASE=build only compiles, ASAN_PHASE=test then links and runs the test
# programs (CI times the two apart); empty does both.
ASAN_PHASE ?=
TSAN_ENV = TSAN_OPTIONS=suppressions=$(SANITIZER_DIR)/tsan.supp:halt_on_error=1:second_deadlock_stack=1

.PHONY: deps configure build programs test test-e2e test-asan test-tsan run bench screenshots format clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) -DZV_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The programs alone, without tests and benchmarks.
programs: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target zv_programs

# The end-to-end tests against the programs of this build, and only what they need.
test-e2e: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target zv_programs zv_e2e
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300 -L e2e --no-tests=ignore

# Every target (programs, fuzz drivers, test programs; the benchmarks with ASAN_LOW_DISK=1) and the
# whole suite, the end-to-end tests included, under AddressSanitizer + UndefinedBehaviorSanitizer,
# each test program in one process (`ctest -R '^test_models$'` runs one). CI runs exactly this,
# with ASAN_LOW_DISK=1.
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DZV_SANITIZE=address,undefined \
		-DZV_TESTS_PER_PROGRAM=ON -DZV_WERROR=$(WERROR) -DZV_BUILD_BENCH=$(ASAN_BENCH) >/dev/null
ifeq ($(ASAN_LOW_DISK),1)
	@$(ASAN_ENV) python3 tools/sanitizers/run-low-disk.py $(ASAN_BUILD_DIR) --jobs $(JOBS) \
		--test-jobs $(ASAN_TEST_JOBS) $(if $(ASAN_PHASE),--phase $(ASAN_PHASE)) \
		$(if $(ASAN_PENDING),--no-leaks '$(ASAN_PENDING)') $(ASAN_CTEST_ARGS)
else
	@cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	@cd $(ASAN_BUILD_DIR) && $(ASAN_ENV) ctest --output-on-failure -j $(JOBS) --timeout 300 $(ASAN_CTEST_EXCLUDE) \
		$(ASAN_CTEST_ARGS)
ifneq ($(ASAN_PENDING),)
	@cd $(ASAN_BUILD_DIR) && $(call ASAN_ENV_WITH,0) ctest --output-on-failure -j $(JOBS) --timeout 300 \
		-R '^($(ASAN_PENDING))$$' $(ASAN_CTEST_ARGS)
endif
endif

# The whole suite under ThreadSanitizer, for work on threads and queues.
test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DZV_SANITIZE=thread \
		-DZV_WERROR=$(WERROR) >/dev/null
	@cmake --build $(TSAN_BUILD_DIR) -j $(JOBS)
	@cd $(TSAN_BUILD_DIR) && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS) --timeout 300

# Only the programs `make run` starts (the app, its companion, the development service).
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target ZelvanVoice zelvan-agent zv-devservice
	@bash scripts/run-app.sh $(BUILD_DIR)

bench: build
	@bash scripts/run-benchmarks.sh $(BUILD_DIR)

screenshots: build
	@bash scripts/screenshots.sh $(BUILD_DIR)

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(TSAN_BUILD_DIR)
