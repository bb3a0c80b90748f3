// Points and extents, in the database units of the neutral file.
#pragma once

/// A location, offset or extent corner; a new point is (0, 0).
struct point {
  double x = 0.0;
  double y = 0.0;
};

/// An axis-parallel rectangle: lower-left corner `min`, upper-right corner `max`.
struct extent {
  point min;
  point max;
};
