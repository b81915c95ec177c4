// The test executables' precompiled header: the standard headers and GoogleTest.
#pragma once

#include "std_pch.hpp"

#include <gtest/gtest.h>
