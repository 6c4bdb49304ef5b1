#include "rtl/sysmem.h"
