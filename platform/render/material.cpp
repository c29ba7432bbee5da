/*
 * Keeps a material's property values in a table keyed by integer id and reads them back, mostly
 * falling back on the shader's defaults. Setters that take a name turn it into an id with
 * propertyId() first, so both forms reach the same entry. Before a draw, propertiesForDraw()
 * refreshes the texture handles and hands out the table itself.
 */
#include "platform/render/material.h"
#include <stdexcept>

namespace rt {

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
    // Together with the check in setShader() this keeps shader_ non-null, which lookup() and the
    // header's inline getters rely on.
    if (!shader_) throw std::invalid_argument("Material: no shader given");
    name = shader_->name();
}

Material::Material(const std::string& shaderName) : Material(Shader::find(shaderName)) {}

std::shared_ptr<Material> Material::create(const std::string& shaderName) {
    return std::make_shared<Material>(shaderName);
}

void Material::setShader(std::shared_ptr<Shader> shader) {
    if (!shader) throw std::invalid_argument("Material '" + name + "': setShader with no shader");
    shader_ = std::move(shader);
}

void Material::setFloat(std::string_view n, float v) { props_.set(propertyId(n), UniformValue::ofFloat(v)); }
void Material::setFloat(int id, float v) { props_.set(id, UniformValue::ofFloat(v)); }
void Material::setInt(std::string_view n, int v) { props_.set(propertyId(n), UniformValue::ofInt(v)); }
void Material::setVector(std::string_view n, Vector4 v) { props_.set(propertyId(n), UniformValue::ofVector(v)); }
void Material::setVector(int id, Vector4 v) { props_.set(id, UniformValue::ofVector(v)); }
void Material::setColor(std::string_view n, Color c) { setVector(n, c.toVector4()); }
void Material::setMatrix(std::string_view n, const Matrix4x4& m) { props_.set(propertyId(n), UniformValue::ofMatrix(m)); }
void Material::setTexture(std::string_view n, std::shared_ptr<Texture> t) {
    UniformValue v;
    v.type = UniformType::Texture;
    v.textureRef = std::move(t);
    props_.set(propertyId(n), std::move(v));
}

const UniformValue* Material::lookup(std::string_view n) const {
    int id = propertyId(n);
    if (const UniformValue* v = props_.find(id)) return v;
    return shader_->defaults().find(id);
}

float Material::getFloat(std::string_view n) const {
    const UniformValue* v = lookup(n);
    return v ? v->v[0] : 0.0f;
}
// The cast drops the fraction, so a stored 2.9 reads as 2.
int Material::getInt(std::string_view n) const { return int(getFloat(n)); }
Vector4 Material::getVector(std::string_view n) const {
    const UniformValue* v = lookup(n);
    return v ? v->vector() : Vector4::zero();
}
Color Material::getColor(std::string_view n) const { return Color::fromVector4(getVector(n)); }
Matrix4x4 Material::getMatrix(std::string_view n) const {
    const UniformValue* v = lookup(n);
    // A value of another type gives identity rather than being read as a matrix.
    return v && v->type == UniformType::Matrix ? v->matrix() : Matrix4x4::identity();
}
std::shared_ptr<Texture> Material::getTexture(std::string_view n) const {
    // Looks only at this material's own values, so hasProperty() can be true through a shader
    // default while this returns null.
    const UniformValue* v = props_.find(propertyId(n));
    return v ? v->textureRef : nullptr;
}

bool Material::hasProperty(std::string_view n) const { return lookup(n) != nullptr; }

UniformTable& Material::propertiesForDraw() {
    // Handles are fetched again on each call because textures upload afresh after a device change;
    // an entry without a texture gets 0.
    for (auto& [id, v] : props_)
        if (v.type == UniformType::Texture) v.texture = v.textureRef ? v.textureRef->gpuTexture() : 0;
    return props_;
}

} // namespace rt
