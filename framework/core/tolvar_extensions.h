// Every TolvarExtensions helper: the event-bus listener helpers and the setters.
#pragma once
#include "framework/core/listener_helpers.h"
#include "framework/core/screen_extensions.h"
