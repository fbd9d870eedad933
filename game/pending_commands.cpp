// Stand-ins for the collision commands until they land.
#include "game/engine_commands.h"

double SPRITESCOLLIDE(double, double, double, double, double, double) { return 1; }
double FRAMESCOLLIDE(double, double, double, double, double, double, double, double) { return 0; }
