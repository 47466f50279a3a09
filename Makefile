# The project's two commands; the scripts in tools/ do the work.
.PHONY: test demo clean

test:
	@tools/test.sh

demo:
	@tools/demo.sh

clean:
	rm -rf build
