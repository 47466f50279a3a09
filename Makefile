# The project's commands; the scripts in tools/ do the work.
.PHONY: test demo bench clean

test:
	@tools/test.sh

demo:
	@tools/demo.sh

bench:
	@tools/bench.sh

clean:
	rm -rf build
