// The rectangular position every frame of the library uses.
#pragma once

namespace ephem {

/// A rectangular position, AU. The frame is stated by each function that takes
/// or returns one. Passed and returned by value.
struct Vector3 {
    double x;
    double y;
    double z;
};

}  // namespace ephem
