# The project's commands; the scripts in tools/ do the work.
.PHONY: test demo demo-driver bench clean

test:
	@tools/test.sh

demo:
	@tools/demo.sh

demo-driver:
	@tools/demo-driver.sh

bench:
	@tools/bench.sh

clean:
	rm -rf build
