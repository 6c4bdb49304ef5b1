#include "files/unit4.h"
