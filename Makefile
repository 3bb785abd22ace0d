# The everyday commands. `make play` and `make test` are all the set-up a fresh
# machine needs: each installs the Debian packages first and then builds.
BUILD_DIR ?= build
JOBS      ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DSNAKEHUNT_WERROR=ON
endif

# Debian packages the build and the tests need (FUZZ_PACKAGES: the fuzzers' too).
PACKAGES = build-essential cmake ninja-build pkg-config \
  libbullet-dev librecast-dev nlohmann-json3-dev libcurl4-openssl-dev libstb-dev \
  libssl-dev openssl libcli11-dev libsdl2-dev libsdl2-ttf-dev libfontconfig-dev \
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core \
  xvfb xauth libgl1-mesa-dri libgl-dev
FUZZ_PACKAGES = clang libclang-rt-14-dev
# The formatter and the static checker of `make format` and `make lint`.
LINT_PACKAGES = clang-format-14 clang-tidy-14

# The sanitized tree and the fuzz tree, beside the normal one.
ASAN_BUILD_DIR ?= build-asan
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS   ?= 300
# Warnings are the normal tree's check; the sanitizers' own code paths (and
# clang's other set of warnings) do not fail the other trees.
TOOL_CMAKE_FLAGS = $(filter-out -DSNAKEHUNT_WERROR=ON,$(CMAKE_FLAGS))

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps deps-fuzz deps-lint configure build play test bench build-asan test-asan build-fuzz fuzz \
  format lint clean

deps:
	@missing=$$(for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

play: deps build
	./$(BUILD_DIR)/snakehunt $(ARGS)

test: deps build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: deps build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b" $(ARGS) || exit 1; done

# AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite in its own tree
# (ctest hands the tests the leak suppressions of tests/lsan.supp).
$(ASAN_BUILD_DIR)/build.ninja:
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DSNAKEHUNT_SANITIZER=address-undefined $(TOOL_CMAKE_FLAGS)

build-asan: deps $(ASAN_BUILD_DIR)/build.ninja
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)

test-asan: build-asan
	ctest --test-dir $(ASAN_BUILD_DIR) --output-on-failure -j $(JOBS)

# The libFuzzer harnesses of tests/fuzz (clang), each run for FUZZ_SECONDS;
# deps-fuzz installs what every tree needs in one go.
deps-fuzz:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"

$(FUZZ_BUILD_DIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DSNAKEHUNT_FUZZ=ON \
	  -DSNAKEHUNT_SANITIZER=address-undefined $(TOOL_CMAKE_FLAGS)

build-fuzz: deps-fuzz $(FUZZ_BUILD_DIR)/build.ninja
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzzers

fuzz: build-fuzz
	tests/fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

# The formatter and clang-tidy. FILES names the files to look at (default:
# every tracked C++ file for the formatter; every source of the project's own
# folders in the normal build's compile commands for clang-tidy, tests not
# included); a header is checked through the sources that include it.
CLANG_FORMAT ?= clang-format-14
CLANG_TIDY   ?= clang-tidy-14
RUN_CLANG_TIDY ?= run-clang-tidy-14
FILES ?=
TIDY_FOLDERS = app|bench|components|engine|fire|foundation|gameplay|levelflow|monetization|tools
FORMAT_FILES = $(if $(FILES),$(filter %.cpp %.h %.cc,$(FILES)),$(shell git ls-files '*.cpp' '*.h' '*.cc'))
TIDY_FILES   = $(filter %.cpp,$(FILES))
# Clang's own warnings are the compiler's business (gcc's -Werror build);
# clang-tidy reports its checks only.
TIDY_ARGS    = -quiet -extra-arg=-Wno-error

deps-lint:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(LINT_PACKAGES)"

format: deps-lint
	@$(if $(FORMAT_FILES),$(CLANG_FORMAT) -i $(FORMAT_FILES))

# The format check and clang-tidy; either failing fails, after both have run.
lint: SHELL := /bin/bash
lint: .SHELLFLAGS := -o pipefail -c
lint: deps-lint configure
	@status=0; \
	echo "lint: format check"; \
	$(if $(FORMAT_FILES),$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_FILES) 2>&1 || status=1;) \
	echo "lint: clang-tidy"; \
	if [ -n "$(FILES)" ]; then \
	  if [ -n "$(TIDY_FILES)" ]; then \
	    $(CLANG_TIDY) -p $(BUILD_DIR) $(TIDY_ARGS) $(TIDY_FILES) 2>&1 | { grep -v ' warnings\? generated\.$$' || true; } || status=1; \
	  fi; \
	else \
	  $(RUN_CLANG_TIDY) -p $(BUILD_DIR) -j $(JOBS) $(TIDY_ARGS) '^$(CURDIR)/($(TIDY_FOLDERS))/' 2>&1 \
	    | { grep -v -e ' warnings\? generated\.$$' -e '^[^ ]*clang-tidy-14 ' || true; } || status=1; \
	fi; \
	[ $$status = 0 ] && echo "lint: clean" || echo "lint: findings above"; \
	exit $$status

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(FUZZ_BUILD_DIR)
