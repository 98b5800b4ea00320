# make test   installs what is missing, builds with sanitizers, runs every test
# make demo   installs what is missing, builds, serves shop on 127.0.0.1:$(PORT)
# make bench  runs the benchmarks against an optimised build
BUILD ?= build
PORT ?= 8080
JOBS ?= $(shell nproc)

.PHONY: test demo bench configure

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRADEWELL_SANITIZE=ON -DTRADEWELL_WERROR=ON

test:
	scripts/install-packages.sh scripts/packages-test.txt
	$(MAKE) configure
	cmake --build $(BUILD) -j$(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600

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
