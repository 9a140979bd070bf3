# The two commands a newcomer needs: `make run` and `make test`.
.PHONY: run test setup build build-asan test-asan bench clean

ARGS ?=

setup:
	@bash scripts/setup

build: setup
	@cmake --preset default >/dev/null
	@cmake --build --preset default

run: build
	./build/default/src/app/nappet $(ARGS)

test: build
	@ctest --preset default

build-asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan

test-asan: build-asan
	@ctest --preset asan

# Release build, then every benchmark repeated and one table of medians and spreads with the
# budgets beside their figures (bench/run_bench.sh; BENCH_REPS=N, BENCH_ARGS=--benchmark_filter=X).
BENCH_ARGS ?=
bench: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target nappet_bench nappet_bench_table
	@bash bench/run_bench.sh build/release $(BENCH_ARGS)

clean:
	rm -rf build
