# The two commands a newcomer needs: `make run` and `make test`.
.PHONY: run test setup configure build build-asan test-asan bench fuzz clean install package web test-web

ARGS ?=

setup:
	@bash scripts/setup

build: setup
	@cmake --preset default >/dev/null
	@cmake --build --preset default

configure: setup
	@cmake --preset default >/dev/null

# Only the game and its data: tests and benchmarks are built by `make test` and `make bench`.
run: configure
	@cmake --build --preset default --target nappet
	./build/default/src/app/nappet $(ARGS)

# The game, its data, the menu entry, metainfo, icons and man page into PREFIX (DESTDIR is
# honoured as usual: `make install PREFIX=/usr DESTDIR=/tmp/stage`).
PREFIX ?= /usr/local
install: configure
	@cmake --build --preset default --target nappet nappet_desktop_files
	@cmake --install build/default --prefix "$(PREFIX)"

# The Debian package build/default/nappet_<version>_<arch>.deb, then lintian's verdict on it.
package: configure
	@cmake --build --preset default --target nappet nappet_desktop_files
	@cd build/default && cpack -G DEB
	@if command -v lintian >/dev/null; then lintian --tag-display-limit 0 build/default/nappet_*.deb || true; fi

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
bench: setup web
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target nappet_bench nappet_bench_table
	@bash bench/run_bench.sh build/release $(BENCH_ARGS)

# The fuzzers (clang), each on a core of its own for FUZZ_SECONDS; CI runs them briefly under
# `ctest --preset fuzz`. Crashes land in build/fuzz/fuzz/artifacts/<fuzzer>/.
FUZZ_SECONDS ?= 600
fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@cd build/fuzz/fuzz && pids=; for f in tables save layout script; do \
	  ./fuzz_$$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
	    -artifact_prefix=artifacts/$$f/ corpus/$$f seeds/$$f > fuzz_$$f.log 2>&1 & pids="$$pids $$!"; \
	done; status=0; for p in $$pids; do wait $$p || status=1; done; \
	for f in tables save layout script; do echo "fuzz_$$f: $$(grep -E 'Done [0-9]+ runs|deadly|ERROR' fuzz_$$f.log | tail -1)"; done; \
	exit $$status

# The WebAssembly build: a static site in build/web/ (scripts/web/). Its libraries are built
# once from Debian's sources into ${NAPPET_CACHE:-~/.cache/nappet}/web-deps; its data folder
# comes from the native build's tools.
web: setup
	@bash scripts/setup-web
	@cmake --preset default >/dev/null
	@cmake --build --preset default --target nappet_assets nappet_web_icons
	@bash scripts/web/build-site

# The scenarios and the player's input in headless Chromium against build/web/ (tests/web/).
test-web: web
	@cmake --build --preset default --target nappet
	@bash tests/web/run.sh

clean:
	rm -rf build
