// Moved: the colour sets and the configuration file live in files/ so that
// every screen layer can reach them.  Include "files/config.h".
#pragma once
#include "files/config.h"
