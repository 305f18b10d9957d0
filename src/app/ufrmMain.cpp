#include "app/ufrmMain.h"
