# The parts of .ci/run and what each waits for; make runs the others side by
# side. A part's recipe is marked "+" so that the builds inside it (cmake
# --build runs make) take their jobs from this make's pool: the run as a
# whole uses as many job slots as it was given (-j, .ci/run gives the number
# of cores), however many parts build at once.
parts := quickstart test windows asan clang package fuzz valgrind stress windows-package rebuild \
  reproducible install

all: $(parts)
list:
	@echo $(parts)

# The valgrind pass and the stress program use the test workflow's build,
# the Windows tests compare with the quick start's tool, the package check
# uses the Windows build, the second build of the packages is compared
# with theirs, the install check runs the README's install commands in the
# quick start's build. make starts the parts in the order of the list, as
# job slots allow: those that others wait for first.
valgrind stress: test
windows install: quickstart
windows-package: windows
reproducible: rebuild windows-package package

$(parts):
	+@bash .ci/run --part $@

.PHONY: all list $(parts)
