# Quorvel: the two commands that set up, build and check everything on a fresh
# Debian machine.
#   make run   builds the viewer and opens it on the bundled demo data set
#   make test  builds and runs every test, normally and under ASan/UBSan
#   make install / make uninstall   the viewer with its desktop entry, icon and
#              MIME type under PREFIX (default /usr/local); DESTDIR is honoured

SHELL := /bin/bash
BUILD ?= build/release
SANITIZE_BUILD ?= build/sanitize
FUZZ_BUILD ?= build/fuzz
DEMO ?= build/demo
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=

PACKAGES := cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
            qt6-base-dev qt6-base-dev-tools desktop-file-utils libnetcdf-dev netcdf-bin \
            libavcodec-dev libavformat-dev libswscale-dev libavutil-dev ffmpeg libpng-dev
FUZZ_PACKAGES := clang libclang-rt-14-dev
# A compiler cache, when the machine has one, makes rebuilds of unchanged sources instant.
LAUNCHER := $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test deps configure build viewer demo bench fuzz fuzz-netcdf install uninstall clean

# Installs whatever of the named packages is missing.
define install_missing
	@missing=""; for package in $(1); do \
	  dpkg-query -W -f='$${Status}' $$package 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$package"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(LAUNCHER)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only what `make run` and `make install` use: the viewer and the generator.
viewer: configure
	cmake --build $(BUILD) -j $(JOBS) --target quorvel sn4dbgen

demo: viewer
	@mkdir -p $(DEMO)
	@[ -f $(DEMO)/demo.gri ] || $(BUILD)/sn4dbgen --kind gyre --size 160x80 --timesteps 21 --fields 2 --delta 0.5 --scale 10 -o $(DEMO)/demo
	@$(BUILD)/sn4dbgen --summary $(DEMO)/demo.gri | head -n 8

run: demo
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/ui/quorvel $(DEMO)/demo.gri --mode rk --background; \
	else \
	  echo "No display found (DISPLAY is not set): writing demo frames instead of opening the viewer."; \
	  $(BUILD)/ui/quorvel render $(DEMO)/demo.gri -o $(DEMO)/arrows.png --mode arrows --background && echo "  $(DEMO)/arrows.png"; \
	  $(BUILD)/ui/quorvel render $(DEMO)/demo.gri -o $(DEMO)/grid.png --mode grid && echo "  $(DEMO)/grid.png"; \
	  $(BUILD)/ui/quorvel render $(DEMO)/demo.gri -o $(DEMO)/streamlines.png --mode rk --background && echo "  $(DEMO)/streamlines.png"; \
	fi

test: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(LAUNCHER)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug $(LAUNCHER) -DQUORVEL_SANITIZE=ON -DQUORVEL_BUILD_BENCHMARKS=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/core_bench
	[ ! -x $(BUILD)/bench/ui_bench ] || QT_QPA_PLATFORM=offscreen $(BUILD)/bench/ui_bench
	[ ! -x $(BUILD)/bench/shell_bench ] || QT_QPA_PLATFORM=offscreen $(BUILD)/bench/shell_bench
	[ ! -x $(BUILD)/bench/capture_bench ] || QT_QPA_PLATFORM=offscreen $(BUILD)/bench/capture_bench

# Runs each fuzz target for FUZZ_SECONDS on a corpus seeded with generated
# files: grid and timestep files from the generator, and the NetCDF seed in the
# classic, 64-bit offset, 64-bit data and netCDF-4 formats. The NetCDF target
# links the netCDF-C that `make fuzz-netcdf` builds with the fuzzer's
# instrumentation when there is one, the system's otherwise.
FUZZ_TARGETS := grid_header_fuzz grid_file_fuzz timestep_file_fuzz netcdf_file_fuzz cftime_fuzz
NETCDF_FUZZ := $(FUZZ_BUILD)/netcdf
# The library reports a header too large to allocate as an error of its own;
# what HDF5 keeps of damaged files is not counted as our leak.
FUZZ_SANITIZER_OPTIONS := ASAN_OPTIONS=allocator_may_return_null=1 LSAN_OPTIONS=suppressions=fuzz/lsan.supp

fuzz: build
	$(call install_missing,$(FUZZ_PACKAGES))
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_UI=OFF -DQUORVEL_BUILD_BENCHMARKS=OFF \
	  $$([ -f $(NETCDF_FUZZ)/install/lib/libnetcdf.a ] && echo -DQUORVEL_NETCDF_PREFIX=$(abspath $(NETCDF_FUZZ)/install))
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@mkdir -p $(FUZZ_BUILD)/seed $(FUZZ_BUILD)/seed-netcdf
	$(BUILD)/sn4dbgen --size 4x3 --timesteps 1 --fields 2 -o $(FUZZ_BUILD)/seed/small >/dev/null
	$(BUILD)/sn4dbgen --size 3x2 --timesteps 1 --fields 0 --big-endian --swap-xy -o $(FUZZ_BUILD)/seed/swapped >/dev/null
	for kind in classic 64-bit-offset cdf5 netCDF-4; do \
	  ncgen -k $$kind -o $(FUZZ_BUILD)/seed-netcdf/flow-$$kind.nc fuzz/seeds/flow.cdl || exit 1; \
	done
	for target in $(FUZZ_TARGETS); do \
	  seed=$(FUZZ_BUILD)/seed; [ $$target = netcdf_file_fuzz ] && seed=$(FUZZ_BUILD)/seed-netcdf; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target && cp -n $$seed/* $(FUZZ_BUILD)/corpus/$$target/; \
	  $(FUZZ_SANITIZER_OPTIONS) $(FUZZ_BUILD)/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 \
	    -artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus/$$target fuzz/regressions || exit 1; \
	done

# netCDF-C from Debian's source package (needs a deb-src line for the Debian
# mirror), built with the fuzzer's coverage and AddressSanitizer into
# $(NETCDF_FUZZ)/install; `make fuzz` then links it.
fuzz-netcdf:
	$(call install_missing,$(FUZZ_PACKAGES) dpkg-dev libhdf5-dev libcurl4-openssl-dev libxml2-dev)
	@mkdir -p $(NETCDF_FUZZ)
	[ -d $(NETCDF_FUZZ)/src ] || { cd $(NETCDF_FUZZ) && apt-get source --download-only netcdf && \
	  dpkg-source -x netcdf_*.dsc src; }
	CC=clang CFLAGS="-g -O1 -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer" \
	  cmake -S $(NETCDF_FUZZ)/src -B $(NETCDF_FUZZ)/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_INSTALL_PREFIX=$(abspath $(NETCDF_FUZZ)/install) -DBUILD_SHARED_LIBS=OFF -DENABLE_DAP=OFF \
	  -DENABLE_BYTERANGE=OFF -DENABLE_TESTS=OFF -DBUILD_UTILITIES=OFF -DENABLE_EXAMPLES=OFF \
	  -DENABLE_NCZARR=OFF -DENABLE_PLUGINS=OFF -DENABLE_FILTER_TESTING=OFF -DENABLE_DOXYGEN=OFF
	cmake --build $(NETCDF_FUZZ)/build -j $(JOBS)
	cmake --install $(NETCDF_FUZZ)/build >/dev/null

# The installed files; uninstall removes exactly these.
INSTALLED := bin/quorvel share/applications/quorvel.desktop \
             share/icons/hicolor/scalable/apps/quorvel.svg share/mime/packages/quorvel.xml

install: viewer
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)
	$(call refresh_desktop_caches)

uninstall:
	rm -f $(addprefix $(DESTDIR)$(PREFIX)/,$(INSTALLED))
	$(call refresh_desktop_caches)

# The desktop's MIME and application caches, when installing for real.
define refresh_desktop_caches
	@if [ -z "$(DESTDIR)" ]; then \
	  ! command -v update-mime-database >/dev/null || update-mime-database $(PREFIX)/share/mime || true; \
	  ! command -v update-desktop-database >/dev/null || update-desktop-database $(PREFIX)/share/applications || true; \
	fi
endef

clean:
	rm -rf build
