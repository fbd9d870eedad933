#pragma once
// The path-planning command: a route across a grid of cell costs.

#include "core/number_array.h"

// PLANGRIDROUTE(cost map, route, weight, start x, start y, goal x, goal y):
// an A* route with four neighbours across costMap (first index x, second
// y; a cost of 0 or less, NaN or infinity is a wall). The route array gets
// one row per cell from start to goal, (i, 0) its x and (i, 1) its y, and
// the answer is the number of rows. 0 with the route array untouched for a
// start or goal outside the map, start == goal or no cost above 0; 0 with
// the route array emptied when the goal cannot be reached. The weight (0
// to 1, NaN as 1) is the share of the distance estimate in the order of
// the search: 0 searches by cost alone, 1 by distance alone.
double PLANGRIDROUTE(const NumberArray& costMap, NumberArray& route, double weight, double startX,
                     double startY, double goalX, double goalY);
