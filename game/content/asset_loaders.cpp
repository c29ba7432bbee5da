// Materials named by resource path ("materials/ground_road_meadow") load from
// "<path>.json":
//
//   {"shader": "Lit", "renderQueue": 2000,
//    "properties": {"_Color": [0.4, 0.8, 0.3, 1], "_Glossiness": 32}}
//
// Every property must be one the shader declares; colours and vectors are four
// numbers, floats and ints one. "renderQueue" is optional (the shader's queue).
// Each path gives one shared Material, so palettes and renderers naming the same
// file share it and the curved-world parameters reach them all.
#include "platform/assets/assets.h"
#include "platform/render/material.h"
#include <filesystem>

namespace {

using rt::DocumentError;
using rt::Json;

// Takes exactly four numbers, so a colour written without its alpha is an error and is not padded.
// The caller's `where` opens the message and names the file and field at fault.
rt::Vector4 readFour(const Json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 4) throw DocumentError(where + ": expected an array of 4 numbers");
    rt::Vector4 out;
    for (int i = 0; i < 4; ++i) {
        if (!v[size_t(i)].is_number()) throw DocumentError(where + ": expected an array of 4 numbers");
        out[i] = v[size_t(i)].get<float>();
    }
    return out;
}

// Resolves the shader before anything else, because its declarations decide which properties are
// legal and how each is read. Every failed check throws, so a caller gets a fully read material or
// none.
std::shared_ptr<rt::Material> readMaterial(const std::string& path) {
    const std::string file = rt::Assets::resolve(path + ".json");
    const std::string shown = rt::Assets::displayPath(file);
    Json doc = rt::Assets::parseJson(rt::Assets::readText(file), shown);
    if (!doc.is_object()) throw DocumentError(shown + ": a material file is a JSON object");
    // An unknown key stops the load, so a misspelt optional key cannot pass unnoticed. Keys
    // beginning with '$' are let through unread: rfind at position 0 tests only the prefix.
    for (auto& [key, value] : doc.items())
        if (key != "shader" && key != "renderQueue" && key != "properties" && key.rfind('$', 0) != 0)
            throw DocumentError(shown + ": field '" + key + "': unknown key");
    auto shaderIt = doc.find("shader");
    if (shaderIt == doc.end() || !shaderIt->is_string()) throw DocumentError(shown + ": field 'shader': expected a shader name");
    std::shared_ptr<rt::Shader> shader = rt::Shader::tryFind(shaderIt->get<std::string>());
    if (!shader) throw DocumentError(shown + ": field 'shader': no shader named '" + shaderIt->get<std::string>() + "'");

    auto material = std::make_shared<rt::Material>(shader);
    // The name is the last part of the path: "materials/ground_road_meadow" gives
    // "ground_road_meadow".
    material->name = std::filesystem::path(path).filename().string();
    if (auto q = doc.find("renderQueue"); q != doc.end()) {
        if (!q->is_number_integer()) throw DocumentError(shown + ": field 'renderQueue': expected an integer");
        material->setRenderQueue(q->get<int>());
    }
    if (auto props = doc.find("properties"); props != doc.end()) {
        if (!props->is_object()) throw DocumentError(shown + ": field 'properties': expected an object");
        for (auto& [name, value] : props->items()) {
            const std::string where = shown + ": field 'properties." + name + "'";
            const rt::ShaderProperty* declared = shader->property(rt::Shader::propertyToID(name));
            if (!declared) throw DocumentError(where + ": shader " + shader->name() + " has no such property");
            // The shader's declared kind picks the setter, not the look of the JSON value. A whole
            // number such as 32 is therefore fine for a Float property and is stored as a float.
            switch (declared->kind) {
            case rt::PropertyKind::Float:
                if (!value.is_number()) throw DocumentError(where + ": expected a number");
                material->setFloat(name, value.get<float>());
                break;
            case rt::PropertyKind::Int:
                if (!value.is_number_integer()) throw DocumentError(where + ": expected an integer");
                material->setInt(name, value.get<int>());
                break;
            case rt::PropertyKind::Color: {
                rt::Vector4 c = readFour(value, where);
                material->setColor(name, rt::Color(c.x, c.y, c.z, c.w));
                break;
            }
            case rt::PropertyKind::Vector:
                material->setVector(name, readFour(value, where));
                break;
            case rt::PropertyKind::Matrix:
            case rt::PropertyKind::Texture:
                throw DocumentError(where + ": matrices and textures cannot be set in material files");
            }
        }
    }
    return material;
}

// The bool exists for its initializer, which registers both loaders during static initialization.
// Nothing in this file calls them directly, so the file must be linked into the program for these
// asset types to load by path.
const bool materialLoaderRegistered = [] {
    rt::Assets::registerLoader<rt::Material>(readMaterial);
    // Shaders named by path ("shaders/navier_stokes") are the shared instance of that file.
    rt::Assets::registerLoader<rt::Shader>([](const std::string& path) {
        // Without a slash, find_last_of returns npos and adding 1 wraps to 0, so the whole path is
        // kept.
        std::string stem = path.substr(path.find_last_of('/') + 1);
        // The lookup uses the stem alone and folders play no part in it; the ".glsl" path is put
        // together only for the error text.
        std::shared_ptr<rt::Shader> shader = rt::Shader::tryFind(stem);
        if (!shader) throw std::runtime_error(rt::Assets::displayPath(rt::Assets::resolve(path + ".glsl")) + ": no such shader");
        return shader;
    });
    return true;
}();

} // namespace
