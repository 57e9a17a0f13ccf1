#pragma once

// What the fuzz targets and the regression test hold the layout loader and
// the picture reader to.

#include "fuzz/layout_checks.h"
#include "fuzz/picture_checks.h"
