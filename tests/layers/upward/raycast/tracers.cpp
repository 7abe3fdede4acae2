#include "control/keyboard.h"
