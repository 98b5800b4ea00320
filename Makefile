# make test   installs what is missing, builds with sanitizers, runs every test
# make demo   installs what is missing, builds, serves shop and the two sample
#             shops on 127.0.0.1:$(PORT), with smtp-sink on $(PORT) + 1
# make bench  runs the benchmarks against an optimised build
# make fuzz   builds the fuzz targets with clang and sanitizers in
#             $(FUZZ_BUILD), runs each for FUZZ_SECONDS seconds
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 180
# make test runs each fuzz target this long, to see that the targets live.
FUZZ_SMOKE_SECONDS ?= 5
PORT ?= 8080
JOBS ?= $(shell nproc)

.PHONY: test demo bench configure fuzz fuzz-build

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRADEWELL_SANITIZE=ON -DTRADEWELL_WERROR=ON

test:
	scripts/install-packages.sh scripts/packages-test.txt
	$(MAKE) configure
	cmake --build $(BUILD) -j$(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600
	$(MAKE) fuzz-build
	BUILD=$(FUZZ_BUILD) FUZZ_SECONDS=$(FUZZ_SMOKE_SECONDS) scripts/fuzz.sh

# Only the libraries the targets need are built, not the programs or tests.
fuzz-build:
	scripts/install-packages.sh scripts/packages-test.txt
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DTRADEWELL_FUZZ=ON -DTRADEWELL_SANITIZE=ON -DTRADEWELL_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzzers

fuzz: fuzz-build
	BUILD=$(FUZZ_BUILD) FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz.sh

demo:
	scripts/install-packages.sh scripts/packages-demo.txt scripts/packages-test.txt
	$(MAKE) configure
	cmake --build $(BUILD) -j$(JOBS) --target shop dbftool
	PORT=$(PORT) BUILD=$(BUILD) scripts/demo.sh

bench:
	scripts/install-packages.sh scripts/packages-test.txt scripts/packages-bench.txt
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTRADEWELL_TESTS=OFF
	cmake --build build-bench -j$(JOBS) --target shop dbftool benchmarks
	BUILD=build-bench bench/run.sh
