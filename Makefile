# The project's commands; the scripts in tools/ do the work.
.PHONY: test demo demo-driver bench fuzz clean

# make fuzz [TARGET=name] [FUZZ_SECONDS=60]
FUZZ_SECONDS ?= 60
TARGET ?=

test:
	@tools/test.sh

demo:
	@tools/demo.sh

demo-driver:
	@tools/demo-driver.sh

bench:
	@tools/bench.sh

fuzz:
	@tools/fuzz.sh build && FUZZ_SECONDS=$(FUZZ_SECONDS) tools/fuzz.sh run $(TARGET)

clean:
	rm -rf build
