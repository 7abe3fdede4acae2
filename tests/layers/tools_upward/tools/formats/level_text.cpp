#include "tools/pictures/png_image.h"
