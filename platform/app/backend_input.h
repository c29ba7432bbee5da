// Feeds a backend's events into the input module at the frame's input stage,
// and turns quit, resize, focus and pause into what the runtime expects.
#pragma once
#include "platform/backend/backend.h"
#include "platform/input/input.h"

namespace rt {

KeyCode keyCodeFromName(const std::string& name);

class BackendInput : public InputSource {
public:
    explicit BackendInput(Backend& backend) : backend_(backend) {}
    void poll(Input& input) override;

private:
    Backend& backend_;
};

} // namespace rt
