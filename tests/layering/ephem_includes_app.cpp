// Must not build: the library does not see the tool.
#include "app/driver.hpp"
