#include "acquisition/AcqState.h"

int g_eAcqState = eAcqIdle;
