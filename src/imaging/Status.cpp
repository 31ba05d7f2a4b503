#include "imaging/Status.h"
