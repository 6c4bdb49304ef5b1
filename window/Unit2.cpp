#include "window/Unit2.h"
