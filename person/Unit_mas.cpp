#include "person/Unit_mas.h"
