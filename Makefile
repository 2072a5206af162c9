# Set-up, build and test in one step each; CMake does the work.
BUILD ?= build
WEB_BUILD ?= build-web
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test test-asan fuzz bench bench-python bench-grid validate web web-serve \
	web-bench web-study web-screenshot install uninstall clean abi-check abi-baseline abi-library lint

all: build

# Debian packages the build and the tests need, installed when missing.
deps:
	@bash scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCLEARSKY_WEB_BUILD=$(abspath $(WEB_BUILD))
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/clearsky

test: build web
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
ASAN_BUILD ?= build-asan
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Release -DCLEARSKY_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The shared library's binary interface (abigail-tools, installed when missing) against the
# baseline abi/libclearsky.abi: abi-check fails when a type or call of the public header
# changed while the soname (CLEARSKY_ABI_VERSION) stayed; abi-baseline writes the baseline
# from the library as built now. The library is built with debug information in $(ABI_BUILD).
ABI_BUILD ?= build-abi
ABI_BASELINE = abi/libclearsky.abi
abi-library:
	@bash scripts/deps.sh abigail-tools
	cmake -S . -B $(ABI_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
		-DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS=-g
	cmake --build $(ABI_BUILD) -j $(JOBS) --target libclearsky
# The code's form and its static checks: clang-format over every tracked C++ file, and
# clang-tidy (the checks in .clang-tidy) over the library, the programs and the extension.
LINT_BUILD ?= build-lint
lint: deps
	BUILD=$(LINT_BUILD) JOBS=$(JOBS) bash scripts/lint.sh

abi-check: abi-library
	bash scripts/abi_check.sh check $(ABI_BUILD)/libclearsky.so $(ABI_BASELINE) include/clearsky
abi-baseline: abi-library
	bash scripts/abi_check.sh baseline $(ABI_BUILD)/libclearsky.so $(ABI_BASELINE) include/clearsky

# Runs each fuzz target for SECONDS seconds (clang++-14 with libFuzzer, installed when
# missing): clearsky_fuzz on whole console runs, then clearsky_batch_fuzz on the table
# program's reader. New inputs that reach new code are kept in $(FUZZ_BUILD)/corpus and
# $(FUZZ_BUILD)/batch-corpus, a finding is written to $(FUZZ_BUILD)/ as a file named crash-*,
# timeout-* or leak-*; FUZZ_FLAGS passes more libFuzzer options, such as -jobs=4 -workers=4.
# The fuzzers run in $(FUZZ_BUILD)/, where libFuzzer's -jobs also writes its fuzz-N.log files.
FUZZ_BUILD ?= build-fuzz
FUZZ_DIR = $(abspath $(FUZZ_BUILD))
FUZZ_CXX ?= clang++-14
SECONDS ?= 60
FUZZ_FLAGS ?=
FUZZ_RUN = -max_total_time=$(SECONDS) -timeout=10 -print_final_stats=1 \
	-artifact_prefix=$(FUZZ_DIR)/ $(FUZZ_FLAGS)
fuzz:
	@bash scripts/deps.sh clang-14 libclang-rt-14-dev
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) \
		-DCLEARSKY_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target clearsky_fuzz clearsky_batch_fuzz
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/batch-corpus
	cd $(FUZZ_DIR) && ./clearsky_fuzz $(FUZZ_RUN) corpus $(CURDIR)/fuzz/corpus
	cd $(FUZZ_DIR) && ./clearsky_batch_fuzz $(FUZZ_RUN) batch-corpus $(CURDIR)/fuzz/batch_corpus

# Benchmarks, not timed tests: the model against its library calls (Google Benchmark:
# Debian libbenchmark-dev), a piped run of the console program, and rows per second of the
# table program; pinned to core $(BENCH_CPU) when taskset is there (BENCH_CPU= for no pinning).
# The library's array form runs unpinned, on one and on several threads. BENCH_OLD=PATH names
# an earlier clearsky-batch whose rows per second with a plane the table program's figures
# are compared with.
BENCH_CPU ?= 2
BENCH_OLD ?=
BENCH_PIN = $(if $(BENCH_CPU),$(if $(shell command -v taskset 2>/dev/null),taskset -c $(BENCH_CPU)))
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	$(BENCH_PIN) ./$(BUILD)/bench/model_bench
	./$(BUILD)/bench/library_bench
	$(BENCH_PIN) ./$(BUILD)/bench/plane_bench
	$(BENCH_PIN) ./$(BUILD)/bench/atmosphere_bench
	$(BENCH_PIN) ./$(BUILD)/bench/night_bench
	CPU="$(BENCH_CPU)" bench/piped.sh $(BUILD)/clearsky
	OLD="$(BENCH_OLD)" bench/batch_rows.sh $(BUILD)/clearsky-batch
	@$(MAKE) --no-print-directory bench-python
	@$(MAKE) --no-print-directory bench-grid

# The Python package against the library's array form (when the package is built).
bench-python: build
	@if [ -d $(BUILD)/python/clearsky ]; then \
	  cmake --build $(BUILD) -j $(JOBS) --target library_array_bench && \
	  PYTHONPATH=$(BUILD)/python BENCH_CPU="$(BENCH_CPU)" /usr/bin/python3 bench/python_bench.py \
	    $(BUILD)/python/library_array_bench && \
	  PYTHONPATH=$(BUILD)/python BENCH_CPU="$(BENCH_CPU)" /usr/bin/python3 bench/python_plane.py; \
	else echo "Python package not built: no Python benchmark"; fi

# A block of the global grid on one thread (ns per record, day and night), then the global
# 1-degree hourly year to zarr, in process and on a LocalCluster, and their ratio
# (needs Debian's python3-zarr and python3-distributed; about a minute on 15 cores).
bench-grid: build
	@if [ -d $(BUILD)/python/clearsky ]; then \
	  PYTHONPATH=$(BUILD)/python BENCH_CPU="$(BENCH_CPU)" /usr/bin/python3 bench/block_split.py && \
	  PYTHONPATH=$(BUILD)/python /usr/bin/python3 bench/grid_bench.py; \
	else echo "Python package not built: no grid benchmark"; fi

# The model against measured clear skies (data/validation), through the Python package:
# tables and plots in $(BUILD)/validation; fails when the model's figures drift from
# data/validation/expected.csv.
validate: build
	@ls $(BUILD)/python/clearsky/_clearsky*.so >/dev/null 2>&1 || { echo "the Python package \
	is not built (Debian: python3-dev pybind11-dev)"; exit 1; }
	PYTHONPATH=$(BUILD)/python /usr/bin/python3 scripts/validate.py --out $(BUILD)/validation

# The page in $(WEB_BUILD)/site (index.html opens from the file system as well): the library
# compiled to WebAssembly by Debian's emscripten. NODE_PATH lets emscripten find Debian's
# JavaScript modules whichever node comes first on PATH.
export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
web: deps
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The page: $(abspath $(WEB_BUILD))/site/index.html"

# The page from a local static server.
WEB_PORT ?= 8000
web-serve: web
	@echo "Serving the page at http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops it)"
	/usr/bin/python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/site

# The page's figures in headless chromium against the native library (not a timed test).
web-bench: build web
	/usr/bin/python3 bench/web_bench.py $(WEB_BUILD) $(BUILD)/web/equality_study

# The study of the WebAssembly build's values against the native library's (docs/web.md).
web-study: build web
	cmake --build $(BUILD) -j $(JOBS) --target equality_study_musl
	bash web/study.sh $(BUILD) $(WEB_BUILD)

# The README's picture of the page, docs/web.png, taken by the browser test.
web-screenshot: build web
	/usr/bin/python3 web/tests/browser_test.py $(WEB_BUILD)/site $(BUILD)/clearsky-batch \
		--screenshot docs/web.png Page.test_screenshot

# Installs the programs, their manual pages and the library (header, CMake package,
# pkg-config file) under $(PREFIX), below $(DESTDIR) when given. The files put in place, with
# $(DESTDIR) in front, are listed in $(INSTALLED) for uninstall.
INSTALLED = $(BUILD)/installed-files.txt
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	awk -v destdir="$(DESTDIR)" 'NF { print destdir $$0 }' $(BUILD)/install_manifest.txt > $(INSTALLED)

# Removes exactly what the last install put in place (below the DESTDIR it was given).
uninstall:
	bash scripts/uninstall.sh $(INSTALLED)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(LINT_BUILD) $(ABI_BUILD)
