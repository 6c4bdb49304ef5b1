#include "person/naslednik2.h"
