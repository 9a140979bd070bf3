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

bench: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release
	./build/release/bench/nappet_bench

clean:
	rm -rf build
