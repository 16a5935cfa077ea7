# Sourced by the scripts that build: their builds take their jobs from the
# make that runs them (.ci/run's pool of job slots), or else, unless
# CMAKE_BUILD_PARALLEL_LEVEL says otherwise, one per core of the machine.
if [[ "${MAKEFLAGS:-}" != *jobserver* ]]; then
  CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
  export CMAKE_BUILD_PARALLEL_LEVEL
fi
