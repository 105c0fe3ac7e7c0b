#include "WidgetFormats.h"
