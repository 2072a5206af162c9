# Set-up, build and test in one step each; CMake does the work.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test test-asan fuzz bench bench-python validate install uninstall clean

all: build

# Debian packages the build and the tests need, installed when missing.
deps:
	@bash scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/clearsky

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
ASAN_BUILD ?= build-asan
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Release -DCLEARSKY_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Runs each fuzz target for SECONDS seconds (clang++-14 with libFuzzer, installed when
# missing): clearsky_fuzz on whole console runs, then clearsky_batch_fuzz on the table
# program's reader. New inputs that reach new code are kept in $(FUZZ_BUILD)/corpus and
# $(FUZZ_BUILD)/batch-corpus, a finding is written to $(FUZZ_BUILD)/ as a file named crash-*,
# timeout-* or leak-*; FUZZ_FLAGS passes more libFuzzer options, such as -jobs=4 -workers=4.
FUZZ_BUILD ?= build-fuzz
FUZZ_CXX ?= clang++-14
SECONDS ?= 60
FUZZ_FLAGS ?=
FUZZ_RUN = -max_total_time=$(SECONDS) -timeout=10 -print_final_stats=1 \
	-artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_FLAGS)
fuzz:
	@bash scripts/deps.sh clang-14 libclang-rt-14-dev
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) \
		-DCLEARSKY_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target clearsky_fuzz clearsky_batch_fuzz
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/batch-corpus
	./$(FUZZ_BUILD)/clearsky_fuzz $(FUZZ_RUN) $(FUZZ_BUILD)/corpus fuzz/corpus
	./$(FUZZ_BUILD)/clearsky_batch_fuzz $(FUZZ_RUN) $(FUZZ_BUILD)/batch-corpus fuzz/batch_corpus

# Benchmarks, not timed tests: the model against its library calls (Google Benchmark:
# Debian libbenchmark-dev), a piped run of the console program, and rows per second of the
# table program; pinned to core $(BENCH_CPU) when taskset is there (BENCH_CPU= for no pinning).
# The library's array form runs unpinned, on one and on several threads.
BENCH_CPU ?= 2
BENCH_PIN = $(if $(BENCH_CPU),$(if $(shell command -v taskset 2>/dev/null),taskset -c $(BENCH_CPU)))
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	$(BENCH_PIN) ./$(BUILD)/bench/model_bench
	./$(BUILD)/bench/library_bench
	CPU="$(BENCH_CPU)" bench/piped.sh $(BUILD)/clearsky
	bench/batch_rows.sh $(BUILD)/clearsky-batch
	@$(MAKE) --no-print-directory bench-python

# The Python package against the library's array form (when the package is built).
bench-python: build
	@if [ -d $(BUILD)/python/clearsky ]; then \
	  cmake --build $(BUILD) -j $(JOBS) --target library_array_bench && \
	  PYTHONPATH=$(BUILD)/python BENCH_CPU="$(BENCH_CPU)" /usr/bin/python3 bench/python_bench.py \
	    $(BUILD)/python/library_array_bench; \
	else echo "Python package not built: no Python benchmark"; fi

# The model against measured clear skies (data/validation), through the Python package:
# tables and plots in $(BUILD)/validation; fails when the model's figures drift from
# data/validation/expected.csv.
validate: build
	@ls $(BUILD)/python/clearsky/_clearsky*.so >/dev/null 2>&1 || { echo "the Python package \
	is not built (Debian: python3-dev pybind11-dev)"; exit 1; }
	PYTHONPATH=$(BUILD)/python /usr/bin/python3 scripts/validate.py --out $(BUILD)/validation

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
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
