// The generated layer-shell client header, which names a parameter
// "namespace": a word C++ keeps for itself.
#pragma once

#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client.h"
#undef namespace
