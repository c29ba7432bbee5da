// Shaders are files in assets/shaders (GLSL ES 3.00), one shader per file, with
// one or more named passes. Format (directives start a line with '@'):
//
//   @shader Lit                       name used by Shader::find (else the file stem)
//   @queue geometry|transparent|N     render queue (geometry 2000, transparent 3000)
//   @property _Color color 1 1 1 1    declared as a uniform in both stages, with a default
//   @property _MainTex texture white  kinds: float, int, vector, color, matrix, texture(white|black|gray)
//   @blend off|alpha|additive|premultiplied|multiply   @zwrite on|off
//   @ztest less|lequal|always|greater|gequal|equal|notequal   @cull back|front|off
//   @common / @vertex / @fragment      code sections; @include file.glsl pastes a file
//   @pass NAME                         starts a pass; state before the first pass is the default
//   @variant RT_NAME _Texture          draws whose _Texture is its declared default run a
//                                      build of every pass with RT_NAME defined
//
// Every stage gets "#version 300 es", precision, the built-in uniforms (rt_*) and
// in the vertex stage the inputs rt_Position, rt_Normal, rt_UV, rt_Color.
// Vertex stages write gl_Position; fragment stages write `out vec4 fragColor`.
// rt_mainTex(uv) samples _MainTex; a draw whose _MainTex is the white default
// runs a build of the pass where it is white without a sample (RT_WHITE_MAINTEX).
#pragma once
#include "platform/render/render_device.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {

enum class PropertyKind { Float, Int, Vector, Color, Matrix, Texture };

struct ShaderProperty {
    std::string name;
    int id = -1;
    PropertyKind kind = PropertyKind::Float;
    UniformValue value;             // the default
    std::string defaultTexture;     // "white", "black" or "gray" for textures
};

struct ShaderPass {
    std::string name;
    PassState state;
    std::string vertexSource, fragmentSource;  // complete, ready to compile
    std::string countingSource;                // the fragment stage of Graphics' overdraw count
};

class Shader {
public:
    static constexpr int kQueueGeometry = 2000;
    static constexpr int kQueueTransparent = 3000;

    // Parses shader text; `origin` names it in errors. Throws std::runtime_error
    // with the origin and line for a malformed file.
    static std::shared_ptr<Shader> parse(const std::string& text, const std::string& origin,
                                         const std::string& includeDir = "");
    static std::shared_ptr<Shader> load(const std::string& path);
    // By declared name or file stem, from the search folder (assets/shaders by
    // default); loaded once and shared. Throws when there is no such shader.
    static std::shared_ptr<Shader> find(const std::string& name);
    static std::shared_ptr<Shader> tryFind(const std::string& name);
    static void setSearchPath(const std::string& folder);
    static const std::string& searchPath();
    static int propertyToID(std::string_view name) { return propertyId(name); }

    const std::string& name() const { return name_; }
    const std::string& origin() const { return origin_; }
    int renderQueue() const { return queue_; }
    int passCount() const { return int(passes_.size()); }
    const ShaderPass& pass(int index) const;
    // Index of the pass of that name, or -1.
    int findPass(const std::string& name) const;
    const std::vector<ShaderProperty>& properties() const { return properties_; }
    const ShaderProperty* property(int id) const;
    bool hasProperty(const std::string& name) const { return property(propertyId(name)) != nullptr; }
    // The defaults as a table the draw consults after the material and globals.
    const UniformTable& defaults() const { return defaults_; }
    UniformTable& defaultsForDraw();  // texture handles refreshed for the current device

    // Which build a draw runs: a bit per define (RT_WHITE_MAINTEX, then each
    // @variant) whose texture the draw binds at its default. Textures are looked
    // up as the device does: material, globals, then the shader's defaults.
    uint32_t variantFor(const UniformTable& material, const UniformTable& globals) const;
    // The compiled program of a pass and variant on the current device (compiled on first use).
    GpuHandle program(int pass, uint32_t variant = 0);
    // The pass with its fragment stage replaced by a constant 1/255 red, for
    // counting the fragments each pixel is shaded with.
    GpuHandle countingProgram(int pass);

    ~Shader();

private:
    friend class ShaderParser;
    std::string name_, origin_;
    int queue_ = kQueueGeometry;
    std::vector<ShaderPass> passes_;
    std::vector<ShaderProperty> properties_;
    UniformTable defaults_;
    struct Compiled {
        GpuHandle program = 0;
        uint64_t device = 0;
    };
    // A define and the texture property whose default turns it on.
    struct Variant {
        std::string define;
        int property = -1;
        std::shared_ptr<Texture> whenBound;
    };
    std::vector<Variant> variants_;
    std::vector<std::map<uint32_t, Compiled>> compiled_;  // per pass, by variant bits
    std::vector<Compiled> counting_;
    GpuHandle compile(Compiled& c, const std::string& label, const std::string& vertex, const std::string& fragment);
};

} // namespace rt
