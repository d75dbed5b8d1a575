# The two commands of the README. Everything else is in scripts/.
.PHONY: run test build bootstrap

BUILD_DIR ?= build
JOBS ?= $(shell nproc)

bootstrap:
	@bash scripts/bootstrap.sh

build: bootstrap
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNOCTIVA_WERROR=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/src/app/noctiva

test: bootstrap
	@bash scripts/run-tests.sh
