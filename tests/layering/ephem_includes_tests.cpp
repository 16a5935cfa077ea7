// Must not build: the library does not see the rest of the tree.
#include "tests/support/test_support.hpp"
