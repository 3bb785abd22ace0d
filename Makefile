# The everyday commands. `make play` and `make test` are all the set-up a fresh
# machine needs: each installs the Debian packages first and then builds.
BUILD_DIR ?= build
JOBS      ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DSNAKEHUNT_WERROR=ON
endif

# Debian packages the build and the tests need.
PACKAGES = build-essential cmake ninja-build pkg-config \
  libbullet-dev librecast-dev nlohmann-json3-dev libcurl4-openssl-dev libstb-dev \
  libssl-dev openssl libcli11-dev libsdl2-dev libsdl2-ttf-dev libfontconfig-dev \
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core \
  xvfb xauth libgl1-mesa-dri libgl-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure build play test bench clean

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

clean:
	rm -rf $(BUILD_DIR)
