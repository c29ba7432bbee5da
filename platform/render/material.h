// A shader plus named properties (float, int, vector, colour, matrix, texture),
// set by name exactly as the game does ("_Color", "_MainTex", "_CurvePower").
// Materials are shared by pointer; a renderer's instance material is a copy.
// Unset properties read the shader's defaults.
#pragma once
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include <memory>
#include <string>

namespace rt {

class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader);
    // Shader::find(shaderName); throws when there is no such shader.
    explicit Material(const std::string& shaderName);
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;
    static std::shared_ptr<Material> create(const std::string& shaderName);

    std::string name;

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    // Keeps the properties that were set.
    void setShader(std::shared_ptr<Shader> shader);

    void setFloat(std::string_view name, float value);
    void setInt(std::string_view name, int value);
    void setVector(std::string_view name, Vector4 value);
    void setColor(std::string_view name, Color value);
    void setMatrix(std::string_view name, const Matrix4x4& value);
    void setTexture(std::string_view name, std::shared_ptr<Texture> texture);
    void setFloat(int id, float value);
    void setVector(int id, Vector4 value);

    float getFloat(std::string_view name) const;
    int getInt(std::string_view name) const;
    Vector4 getVector(std::string_view name) const;
    Color getColor(std::string_view name) const;
    Matrix4x4 getMatrix(std::string_view name) const;
    std::shared_ptr<Texture> getTexture(std::string_view name) const;
    // Set on this material or declared by its shader.
    bool hasProperty(std::string_view name) const;

    // "_Color" and "_MainTex".
    Color color() const { return getColor("_Color"); }
    void setColor(Color c) { setColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(std::shared_ptr<Texture> t) { setTexture("_MainTex", std::move(t)); }

    int renderQueue() const { return queue_ >= 0 ? queue_ : shader_->renderQueue(); }
    void setRenderQueue(int queue) { queue_ = queue; }
    int passCount() const { return shader_->passCount(); }
    int findPass(const std::string& name) const { return shader_->findPass(name); }

    // Values set on this material (texture handles refreshed for the current device).
    UniformTable& propertiesForDraw();
    const UniformTable& properties() const { return props_; }

private:
    const UniformValue* lookup(std::string_view name) const;
    std::shared_ptr<Shader> shader_;
    UniformTable props_;
    int queue_ = -1;
};

} // namespace rt
