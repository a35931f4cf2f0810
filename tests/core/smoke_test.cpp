/*
 * Passes once the test program, with the conversions header, builds and runs.
 */
#include <gtest/gtest.h>
#include "core/Conversions.h"

TEST(CoreSmoke, BuildsAndLinks) { SUCCEED(); }
