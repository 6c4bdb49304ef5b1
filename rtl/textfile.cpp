#include "rtl/textfile.h"
