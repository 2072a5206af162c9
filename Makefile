# Set-up, build and test in one step each; CMake does the work.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test bench clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/clearsky

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Benchmarks, not timed tests: rows per second of the table program.
bench: build
	bench/batch_rows.sh $(BUILD)/clearsky-batch

clean:
	rm -rf $(BUILD)
