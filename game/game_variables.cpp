/*
 * The one shared record of game state, every field starting at zero.
 */
#include "game/game_variables.h"

GameVariables gameVariables;
