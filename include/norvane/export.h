// SPDX-License-Identifier: MIT
// What libnorvane exports: these names alone; the rest stays inside it.
#pragma once

#if defined(NORVANE_BUILDING_LIBRARY)
#define NORVANE_API __attribute__((visibility("default")))
#else
#define NORVANE_API
#endif
