#pragma once
// The hidden persistent host of every task started through Coroutines.
#include "core/SingletonMono.h"

class HelperMono : public SingletonMono<HelperMono> {};
