/*
 * Appends bind, viewport, clear, draw and read-back calls to one ordered list while recording is
 * on; drawLabels and drawCount scan that list, so they miss draws made with recording off or
 * dropped by clearCalls.
 */
#include "platform/render/null_device.h"
#include <atomic>
#include <cstring>

namespace rt {

void NullDevice::bindTarget(GpuHandle, const std::string& label) {
    if (recording_) calls_.push_back({Call::Kind::BindTarget, label});
}

void NullDevice::setViewport(int x, int y, int width, int height) {
    if (recording_) calls_.push_back({Call::Kind::Viewport, "", x, y, width, height});
}

void NullDevice::clear(bool color, bool depth, Color value) {
    if (!recording_) return;
    // Depth alone gives "+depth", both give "color+depth", neither an empty label.
    Call c{Call::Kind::Clear, std::string(color ? "color" : "") + (depth ? "+depth" : "")};
    c.color = value;
    calls_.push_back(c);
}

void NullDevice::draw(const DrawCommand& command) {
    // The 0 fills y, so that indexCount lands in width.
    if (recording_) calls_.push_back({Call::Kind::Draw, command.label, command.firstIndex, 0, command.indexCount});
}

void NullDevice::readPixels(int x, int y, int width, int height, bool asFloat, void* out) {
    // Zeroed even when not recording, so callers never read uninitialised memory: 2x3 float pixels
    // take 96 bytes.
    std::memset(out, 0, size_t(width) * size_t(height) * (asFloat ? 16 : 4));
    if (recording_) calls_.push_back({Call::Kind::ReadPixels, "", x, y, width, height});
}

std::vector<std::string> NullDevice::drawLabels() const {
    std::vector<std::string> out;
    for (const Call& c : calls_) if (c.kind == Call::Kind::Draw) out.push_back(c.label);
    return out;
}

int NullDevice::drawCount() const {
    int n = 0;
    for (const Call& c : calls_) n += c.kind == Call::Kind::Draw;
    return n;
}

} // namespace rt
