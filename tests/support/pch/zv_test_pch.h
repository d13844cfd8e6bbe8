#pragma once
// The test programs' precompiled header: the shared one and googletest, which every test includes.
#include "pch/zv_pch.h"

#include <gtest/gtest.h>
