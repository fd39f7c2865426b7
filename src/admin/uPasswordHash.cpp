#include "uPasswordHash.h"
