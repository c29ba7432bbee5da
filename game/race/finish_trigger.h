// Marks the finish line's trigger (layer FINISH_TRIGGER); the racer reacts to the layer.
#pragma once
#include "platform/scene/component.h"

class FinishTrigger : public rt::Behaviour {};
