# The parts of .ci/run and what each waits for; make runs the others side by
# side. A part's recipe is marked "+" so that the builds inside it (cmake
# --build runs make) take their jobs from this make's pool: the run as a
# whole uses as many job slots as it was given (-j, .ci/run gives one more
# than the machine has cores), however many parts build at once.
parts := quickstart test fuzz valgrind stress windows windows-package asan tsan clang package \
  rebuild reproducible install

all: $(parts)
list:
	@echo $(parts)

# The valgrind pass and the stress program use the test workflow's build,
# the Windows tests compare with the quick start's tool, the package check
# uses the Windows build, the second build of the packages is compared
# with theirs, the install check runs the README's install commands in the
# quick start's build, and after the Windows commands, which run the release
# workflow in that build too (two builds in one folder at once can break
# each other's files, whenever one of them has anything to rebuild: a system
# header of another date on the host than on the bare machine is enough).
# make starts the parts in the order of the list, as job slots allow: first
# the longest chain (test, then valgrind) and the fuzzers, whose minute is
# the longest single wait.
valgrind stress: test
windows install: quickstart
install: windows
windows-package: windows
reproducible: rebuild windows-package package

$(parts):
	+@bash .ci/run --part $@

.PHONY: all list $(parts)
