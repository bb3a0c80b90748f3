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

/// The four corners of an extent, each as an angle about the origin (radians) and a distance
/// from it, in the fixed order: (min x, min y), (max x, min y), (min x, max y), (max x, max y).
/// A turn by whole degrees starts from this form.
struct corners_polar {
  double angle[4] = {};
  double radius[4] = {};
};
