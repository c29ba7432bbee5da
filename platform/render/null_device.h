// The device of logic tests and of runs without a GL context: nothing is drawn,
// every call is recorded so a test can see what the renderer asked for.
#pragma once
#include "platform/render/render_device.h"

namespace rt {

class NullDevice : public RenderDevice {
public:
    struct Call {
        enum class Kind { BindTarget, Viewport, Clear, Draw, ReadPixels, Finish } kind;
        std::string label;  // target label, or "shader/pass mesh" for draws
        int x = 0, y = 0, width = 0, height = 0;  // draws: first index in x, index count in width
        Color color = {};
    };

    const char* name() const override { return "null"; }
    bool isNull() const override { return true; }

    GpuHandle createProgram(const std::string&, const std::string&, const std::string&) override { return next(); }
    std::vector<UniformInfo> programUniforms(GpuHandle) override { return {}; }
    void destroyProgram(GpuHandle) override {}
    GpuHandle createMesh() override { return next(); }
    void uploadMesh(GpuHandle, const MeshUpload&) override { ++meshUploads_; }
    void destroyMesh(GpuHandle) override {}
    GpuHandle createTexture(const TextureDesc&, const void*) override { return next(); }
    void updateTexture(GpuHandle, const TextureDesc&, const void*) override {}
    void setSampler(GpuHandle, FilterMode, WrapMode) override {}
    void destroyTexture(GpuHandle) override {}
    GpuHandle createRenderTarget(GpuHandle, const TextureDesc&, int) override { return next(); }
    void destroyRenderTarget(GpuHandle) override {}

    void bindTarget(GpuHandle, const std::string& label) override;
    void setViewport(int x, int y, int width, int height) override;
    void clear(bool color, bool depth, Color value) override;
    void draw(const DrawCommand& command) override;
    void readPixels(int x, int y, int width, int height, bool asFloat, void* out) override;
    void finish() override {
        if (recording_) calls_.push_back({Call::Kind::Finish, ""});
    }

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<std::string> drawLabels() const;
    int drawCount() const;
    int meshUploads() const { return meshUploads_; }
    void clearCalls() { calls_.clear(); }
    // Keeps the record from growing without bound in long runs.
    void setRecording(bool on) { recording_ = on; }

private:
    GpuHandle next() { return ++counter_; }
    GpuHandle counter_ = 0;
    int meshUploads_ = 0;
    bool recording_ = true;
    std::vector<Call> calls_;
};

} // namespace rt
