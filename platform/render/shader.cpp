/*
 * Turns text made of @ directives and GLSL sections into Shader objects, and compiles their
 * programs when a draw first needs them. parse() gathers properties, variants and passes line by
 * line, then assembles complete GLSL sources for each pass. tryFind() puts a folder index and a
 * table of loaded shaders in front of it, both guarded by one mutex and reset by setSearchPath().
 * At draw time variantFor() turns the bound textures into a bit mask, which program() uses to pick
 * or compile a build. Compiled entries carry their device's id, so a new device causes a recompile
 * instead of reuse of old handles.
 */
#include "platform/render/shader.h"
#include "platform/assets/assets.h"
#include "platform/render/graphics.h"
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace fs = std::filesystem;

namespace rt {
namespace {

// rt_mainTex is a macro, so it can come before the _MainTex declaration that parse() appends after
// this text: the name is resolved where a pass uses it. Outside the white build, a shader using it
// has to declare _MainTex.
const char* kBuiltins = R"(uniform mat4 rt_ObjectToWorld;
uniform mat4 rt_WorldToObject;
uniform mat4 rt_MatrixV;
uniform mat4 rt_MatrixP;
uniform mat4 rt_MatrixVP;
uniform mat4 rt_MatrixInvVP;
uniform vec4 rt_CameraPosition;
uniform vec4 rt_LightDirection;
uniform vec4 rt_LightColor;
uniform vec4 rt_AmbientColor;
uniform vec4 rt_SkyLightColor;
uniform vec4 rt_FogColor;
uniform vec4 rt_FogParams;
uniform vec4 rt_Time;
uniform vec4 rt_ScreenParams;
#ifdef RT_WHITE_MAINTEX
#define rt_mainTex(uv) vec4(1.0)
#else
#define rt_mainTex(uv) texture(_MainTex, uv)
#endif
)";

// The source with #defines after its #version line.
std::string withDefines(const std::string& source, const std::string& defines) {
    // GLSL requires #version ahead of other code, so the defines go in right after the first
    // newline. That still puts them before the built-ins, whose #ifdef RT_WHITE_MAINTEX has to see
    // them.
    size_t line = source.find('\n') + 1;
    return source.substr(0, line) + defines + source.substr(line);
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot open shader file '" + path + "'");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string trim(const std::string& s) {
    // Carriage returns count as blanks because readFile opens in binary mode and keeps them. A
    // blank line ending in "\r\n" thus trims to empty and is not taken for code.
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Shared lookup state. The shared pointers in loaded keep found shaders alive until
// setSearchPath() clears the table. The default folder is worked out once, when searcher() is
// first called.
struct Searcher {
    std::mutex mutex;
    std::string folder = (rt::Assets::installedRoot().empty() ? std::string(JR_SOURCE_DIR) + "/assets"
                                                              : rt::Assets::installedRoot()) + "/shaders";
    bool indexed = false;
    std::unordered_map<std::string, std::string> paths;  // name or stem -> file
    std::unordered_map<std::string, std::shared_ptr<Shader>> loaded;
};
Searcher& searcher() {
    static Searcher s;
    return s;
}

void indexFolder(Searcher& s) {
    s.paths.clear();
    // Set before the folder is checked, so a missing folder counts as an empty index and is not
    // probed again until setSearchPath() resets the flag.
    s.indexed = true;
    std::error_code ec;
    if (!fs::is_directory(s.folder, ec)) return;
    for (const auto& e : fs::recursive_directory_iterator(s.folder, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".glsl") continue;
        // Files directly in a folder named "include" are fragments for @include, not shaders that
        // can be found by name.
        if (e.path().parent_path().filename() == "include") continue;
        std::string path = e.path().string();
        // emplace keeps the first file seen for a stem, while the assignment below overwrites. A
        // declared @shader name therefore wins over another file's stem of the same spelling if
        // that stem was indexed earlier, and is kept if the stem comes later.
        s.paths.emplace(e.path().stem().string(), path);
        std::ifstream f(path);
        for (std::string line; std::getline(f, line);) {
            line = trim(line);
            if (line.rfind("@shader", 0) == 0) {
                s.paths[trim(line.substr(7))] = path;
                break;
            }
        }
    }
}

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

// Runs in two stages: the loop reads directives and sorts code lines into sections, then the part
// after it builds declarations, default values, variant textures and pass sources. The second
// stage waits for the whole text because a @variant may name a property declared further down.
std::shared_ptr<Shader> Shader::parse(const std::string& text, const std::string& origin,
                                      const std::string& includeDir) {
    auto sh = std::make_shared<Shader>();
    sh->origin_ = origin;
    sh->name_ = fs::path(origin).stem().string();

    // Raw code of one pass while parsing. The state is copied from defaultState when the pass is
    // created, so state directives after that point change this pass alone.
    struct PassText {
        std::string name;
        PassState state;
        std::string common = {}, vertex = {}, fragment = {};
    };
    PassState defaultState;
    std::string sharedCommon;
    std::vector<std::pair<std::string, int>> variantLines;  // property named, line
    std::vector<PassText> passes;
    enum class Section { None, Common, Vertex, Fragment } section = Section::None;
    int lineNo = 0;
    // Reads lineNo by reference, so it reports the current line. An error in an included file
    // shows the line of the outer @include, since the include reader does not advance the counter.
    auto fail = [&](const std::string& why) {
        throw ParseError("shader '" + origin + "' line " + std::to_string(lineNo) + ": " + why);
    };
    auto state = [&]() -> PassState& { return passes.empty() ? defaultState : passes.back().state; };
    auto target = [&]() -> std::string& {
        if (section == Section::Common) return passes.empty() ? sharedCommon : passes.back().common;
        // Code in @vertex or @fragment without a preceding @pass opens an implicit pass called
        // MAIN. From then on state directives and @common apply to that pass.
        if (passes.empty()) passes.push_back({"MAIN", defaultState});
        return section == Section::Vertex ? passes.back().vertex : passes.back().fragment;
    };
    std::function<void(const std::string&, int)> include = [&](const std::string& file, int depth) {
        // The outer @include starts at depth 0, so depths 0 to 8 are read and the next one fails.
        // This also ends a file that includes itself.
        if (depth > 8) fail("includes nest too deeply at '" + file + "'");
        // Nested includes resolve against this same folder, not the including file's. With no
        // includeDir, origin "shaders/lit.glsl" and "@include fog.glsl" give
        // "shaders/include/fog.glsl".
        std::string path = (fs::path(includeDir.empty() ? fs::path(origin).parent_path() : fs::path(includeDir)) /
                            "include" / file).string();
        std::string body;
        try {
            body = readFile(path);
        } catch (const std::exception&) {
            fail("cannot include '" + file + "' (looked for " + path + ")");
        }
        std::istringstream in(body);
        for (std::string l; std::getline(in, l);) {
            std::string t = trim(l);
            // @include is the one directive acted on here. Other lines, even those starting with
            // '@', are pasted as code into the section that is open.
            if (t.rfind("@include", 0) == 0) include(trim(t.substr(8)), depth + 1);
            else target() += l + "\n";
        }
    };

    std::istringstream in(text);
    for (std::string raw; std::getline(in, raw);) {
        ++lineNo;
        std::string line = trim(raw);
        if (line.empty() || line[0] != '@') {
            // Before a section opens, only blank lines and // comments may appear between
            // directives. Inside one, the untrimmed line is kept, so indentation survives.
            if (section == Section::None) {
                if (!line.empty() && line.rfind("//", 0) != 0) fail("code outside @common, @vertex or @fragment");
                continue;
            }
            target() += raw + "\n";
            continue;
        }
        std::vector<std::string> w = words(line);
        const std::string& d = w[0];
        // Word i of the directive, where word 0 is the directive itself. The returned reference
        // points into w and is valid for this line only.
        auto arg = [&](size_t i) -> const std::string& {
            if (w.size() <= i) fail(d + " needs a value");
            return w[i];
        };
        if (d == "@shader") {
            // Takes the rest of the line rather than one word, so "@shader Toon Lit" is named
            // "Toon Lit". Without this directive the file stem set above stays.
            sh->name_ = trim(line.substr(7));
            if (sh->name_.empty()) fail("@shader needs a name");
        } else if (d == "@queue") {
            const std::string& q = arg(1);
            if (q == "geometry") sh->queue_ = kQueueGeometry;
            else if (q == "transparent") sh->queue_ = kQueueTransparent;
            else if (q == "background") sh->queue_ = 1000;
            else {
                try { sh->queue_ = std::stoi(q); } catch (...) { fail("bad @queue '" + q + "'"); }
            }
        } else if (d == "@property") {
            ShaderProperty p;
            p.name = arg(1);
            p.id = propertyId(p.name);
            const std::string& kind = arg(2);
            std::vector<float> nums;
            // Numbers start at word 3, after the name and kind. Textures are left out because
            // their fourth word is a colour name that stof would reject.
            for (size_t i = 3; i < w.size() && kind != "texture"; ++i) {
                try { nums.push_back(std::stof(w[i])); } catch (...) { fail("bad number '" + w[i] + "' for " + p.name); }
            }
            // Missing components fall back to a default: "color 1 0.5" gives (1, 0.5, 0, 1), while
            // "vector 1 0.5" gives (1, 0.5, 0, 0).
            auto num = [&](size_t i, float dflt) { return i < nums.size() ? nums[i] : dflt; };
            if (kind == "float") { p.kind = PropertyKind::Float; p.value = UniformValue::ofFloat(num(0, 0)); }
            else if (kind == "int") { p.kind = PropertyKind::Int; p.value = UniformValue::ofInt(int(num(0, 0))); }
            else if (kind == "vector" || kind == "color") {
                p.kind = kind == "color" ? PropertyKind::Color : PropertyKind::Vector;
                float a = kind == "color" ? 1.0f : 0.0f;
                p.value = UniformValue::ofVector({num(0, 0), num(1, 0), num(2, 0), num(3, a)});
            } else if (kind == "matrix") { p.kind = PropertyKind::Matrix; p.value = UniformValue::ofMatrix({}); }
            else if (kind == "texture") {
                p.kind = PropertyKind::Texture;
                p.defaultTexture = w.size() > 3 ? w[3] : "white";
                if (p.defaultTexture != "white" && p.defaultTexture != "black" && p.defaultTexture != "gray")
                    fail("texture default must be white, black or gray, not '" + p.defaultTexture + "'");
                // Only the type is set here; the texture object itself goes into defaults_ after
                // the loop.
                p.value.type = UniformType::Texture;
            } else fail("unknown property kind '" + kind + "'");
            for (const auto& q : sh->properties_) if (q.name == p.name) fail("property " + p.name + " declared twice");
            sh->properties_.push_back(p);
        } else if (d == "@blend") {
            const std::string& b = arg(1);
            BlendMode m;
            if (b == "off") m = BlendMode::Off;
            else if (b == "alpha") m = BlendMode::Alpha;
            else if (b == "additive") m = BlendMode::Additive;
            else if (b == "premultiplied") m = BlendMode::Premultiplied;
            else if (b == "multiply") m = BlendMode::Multiply;
            else fail("unknown blend '" + b + "'");
            state().blend = m;
        } else if (d == "@zwrite") {
            const std::string& b = arg(1);
            if (b != "on" && b != "off") fail("@zwrite is on or off");
            state().zwrite = b == "on";
        } else if (d == "@ztest") {
            // The index found is cast straight to ZTest, so this order has to match the enum:
            // "always" is 2.
            static const char* names[] = {"less", "lequal", "always", "greater", "gequal", "equal", "notequal"};
            const std::string& b = arg(1);
            int found = -1;
            for (int i = 0; i < 7; ++i) if (b == names[i]) found = i;
            if (found < 0) fail("unknown ztest '" + b + "'");
            state().ztest = ZTest(found);
        } else if (d == "@cull") {
            const std::string& b = arg(1);
            if (b == "back") state().cull = CullMode::Back;
            else if (b == "front") state().cull = CullMode::Front;
            else if (b == "off") state().cull = CullMode::Off;
            else fail("unknown cull '" + b + "'");
        } else if (d == "@colormask") {
            state().colorMask = arg(1) != "off";
        } else if (d == "@variant") {
            Variant v;
            v.define = arg(1);
            const std::string& prop = arg(2);
            if (v.define.rfind("RT_", 0) != 0) fail("@variant defines start with RT_, not '" + v.define + "'");
            v.property = propertyId(prop);
            for (const Variant& o : sh->variants_)
                if (o.define == v.define) fail("variant " + v.define + " declared twice");
            // variantFor() gives bit 0 to the white _MainTex and bit i + 1 to variant i. Thirty
            // variants take bits 1 to 30, which fits the 32-bit mask.
            if (sh->variants_.size() >= 30) fail("too many variants");
            sh->variants_.push_back(std::move(v));
            // Kept in step with variants_, so the check after the loop can name the property and
            // the line of the directive.
            variantLines.push_back({prop, lineNo});
        } else if (d == "@pass") {
            passes.push_back({arg(1), defaultState});
            // Closes the open section, so code after @pass needs its own @vertex, @fragment or
            // @common first.
            section = Section::None;
        } else if (d == "@common") {
            section = Section::Common;
        } else if (d == "@vertex") {
            section = Section::Vertex;
        } else if (d == "@fragment") {
            section = Section::Fragment;
        } else if (d == "@include") {
            if (section == Section::None) fail("@include outside a code section");
            include(arg(1), 0);
        } else {
            fail("unknown directive " + d);
        }
    }
    if (passes.empty()) throw ParseError("shader '" + origin + "' has no pass (no @vertex or @pass)");

    std::string decls;
    for (const auto& p : sh->properties_) {
        // Indexed by PropertyKind, so the order must follow that enum; Vector and Color both
        // become vec4.
        static const char* types[] = {"float", "int", "vec4", "vec4", "mat4", "sampler2D"};
        decls += std::string("uniform ") + types[int(p.kind)] + " " + p.name + ";\n";
        if (p.kind == PropertyKind::Texture) {
            UniformValue v;
            v.type = UniformType::Texture;
            // Refers to the shared texture object itself, not a copy, because variantFor()
            // compares pointers.
            v.textureRef = p.defaultTexture == "black" ? Texture2D::black()
                           : p.defaultTexture == "gray" ? Texture2D::gray()
                                                        : Texture2D::white();
            sh->defaults_.set(p.id, v);
        } else {
            sh->defaults_.set(p.id, p.value);
        }
    }
    for (size_t i = 0; i < sh->variants_.size(); ++i) {
        // Moves the error position back to the @variant line, as lineNo now stands at the end of
        // the text.
        lineNo = variantLines[i].second;
        const ShaderProperty* p = sh->property(sh->variants_[i].property);
        if (!p || p->kind != PropertyKind::Texture)
            fail("@variant " + sh->variants_[i].define + " needs a texture property, not '" + variantLines[i].first +
                 "'");
        sh->variants_[i].whenBound = sh->defaults_.find(p->id)->textureRef;
    }
    for (auto& pt : passes) {
        if (trim(pt.vertex).empty() || trim(pt.fragment).empty())
            throw ParseError("shader '" + origin + "' pass " + pt.name + " needs both @vertex and @fragment code");
        std::string head = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
        // The order matters: the version comes first, and the stage define precedes the common
        // code so that it can test VERTEX or FRAGMENT. Property uniforms come before the common
        // code that may use them, and shared common code before the pass's own. Stage inputs and
        // fragColor follow it, so common functions cannot refer to them directly.
        std::string body = std::string(kBuiltins) + decls + sharedCommon + pt.common;
        ShaderPass sp;
        sp.name = pt.name;
        sp.state = pt.state;
        sp.vertexSource = head + "#define VERTEX 1\n" + body +
                          "layout(location = 0) in vec3 rt_Position;\nlayout(location = 1) in vec3 rt_Normal;\n"
                          "layout(location = 2) in vec2 rt_UV;\nlayout(location = 3) in vec4 rt_Color;\n" +
                          pt.vertex;
        sp.fragmentSource = head + "#define FRAGMENT 1\n" + body + "out vec4 fragColor;\n" + pt.fragment;
        // Keeps the same uniforms as the real fragment stage but writes a constant. 1/255 is one
        // step of an 8-bit channel.
        sp.countingSource = head + "#define FRAGMENT 1\n" + body +
                            "out vec4 fragColor;\nvoid main() { fragColor = vec4(1.0 / 255.0, 0.0, 0.0, 1.0); }\n";
        sh->passes_.push_back(std::move(sp));
    }
    // Sized to match passes_, so an index accepted by pass() is valid in these tables too.
    sh->compiled_.resize(sh->passes_.size());
    sh->counting_.resize(sh->passes_.size());
    return sh;
}

std::shared_ptr<Shader> Shader::load(const std::string& path) { return parse(readFile(path), path); }

std::shared_ptr<Shader> Shader::tryFind(const std::string& name) {
    Searcher& s = searcher();
    // Held through loading as well, so two threads asking for the same name cannot both parse it.
    // If parsing throws, nothing is stored and the next call tries again.
    std::lock_guard lock(s.mutex);
    if (auto it = s.loaded.find(name); it != s.loaded.end()) return it->second;
    if (!s.indexed) indexFolder(s);
    auto it = s.paths.find(name);
    if (it == s.paths.end()) return nullptr;
    auto sh = load(it->second);
    // Stored under both the requested and the declared name, so a later lookup by either returns
    // this object.
    s.loaded[name] = sh;
    s.loaded[sh->name()] = sh;
    return sh;
}

std::shared_ptr<Shader> Shader::find(const std::string& name) {
    auto sh = tryFind(name);
    if (!sh) throw std::runtime_error("no shader named '" + name + "' in " + searchPath());
    return sh;
}

void Shader::setSearchPath(const std::string& folder) {
    Searcher& s = searcher();
    std::lock_guard lock(s.mutex);
    s.folder = folder;
    // The next tryFind() scans the new folder. Shaders that callers still hold stay alive through
    // their own shared pointers.
    s.indexed = false;
    s.loaded.clear();
}

const std::string& Shader::searchPath() { return searcher().folder; }

const ShaderPass& Shader::pass(int index) const {
    if (index < 0 || index >= passCount())
        throw std::out_of_range("shader '" + name_ + "' has no pass " + std::to_string(index) + " (it has " +
                                std::to_string(passCount()) + ")");
    return passes_[size_t(index)];
}

int Shader::findPass(const std::string& name) const {
    for (size_t i = 0; i < passes_.size(); ++i) if (passes_[i].name == name) return int(i);
    return -1;
}

const ShaderProperty* Shader::property(int id) const {
    for (const auto& p : properties_) if (p.id == id) return &p;
    return nullptr;
}

// Tests by pointer identity: another texture that happens to be all white does not set the bit.
// With white bound to _MainTex and the second variant's texture at its default, the result is 1 |
// 4 = 5.
uint32_t Shader::variantFor(const UniformTable& material, const UniformTable& globals) const {
    auto bound = [&](int id) -> const Texture* {
        // The first table that has the property decides, even if its texture reference is null;
        // the later ones are not consulted.
        const UniformValue* v = material.find(id);
        if (!v) v = globals.find(id);
        if (!v) v = defaults_.find(id);
        return v ? v->textureRef.get() : nullptr;
    };
    static const int mainTex = propertyId("_MainTex");
    uint32_t bits = 0;
    if (property(mainTex) && bound(mainTex) == Texture2D::white().get()) bits |= 1u;
    for (size_t i = 0; i < variants_.size(); ++i)
        if (bound(variants_[i].property) == variants_[i].whenBound.get()) bits |= 2u << i;
    return bits;
}

GpuHandle Shader::program(int index, uint32_t variant) {
    const ShaderPass& p = pass(index);
    // Indexing the map creates an empty entry on first use, which compile() then fills in place.
    Compiled& c = compiled_[size_t(index)][variant];
    if (c.device == Graphics::device().id()) return c.program;  // sources are built only to compile
    if (variant == 0) return compile(c, p.name, p.vertexSource, p.fragmentSource);
    std::string defines, label = p.name + " (";
    // Undoes the bit layout of variantFor(): bit 0 is the white define and bit i belongs to
    // variants_[i - 1]. Variant 5 thus defines RT_WHITE_MAINTEX and the define of variants_[1],
    // and both names go into the label.
    for (size_t i = 0; i <= variants_.size(); ++i) {
        if (!(variant & (1u << i))) continue;
        const std::string& name = i == 0 ? std::string("RT_WHITE_MAINTEX") : variants_[i - 1].define;
        defines += "#define " + name + " 1\n";
        label += (label.back() == '(' ? "" : " ") + name;
    }
    label += ")";
    return compile(c, label, withDefines(p.vertexSource, defines), withDefines(p.fragmentSource, defines));
}

GpuHandle Shader::countingProgram(int index) {
    const ShaderPass& p = pass(index);
    Compiled& c = counting_[size_t(index)];
    if (c.device == Graphics::device().id()) return c.program;
    return compile(c, p.name + " (count)", p.vertexSource, p.countingSource);
}

GpuHandle Shader::compile(Compiled& c, const std::string& label, const std::string& vertex, const std::string& fragment) {
    RenderDevice& dev = Graphics::device();
    c.program = dev.createProgram(name_ + "/" + label, vertex, fragment);
    // Recorded once createProgram has returned, so an exception there leaves the entry unmarked
    // and the next request compiles again.
    c.device = dev.id();
    return c.program;
}

UniformTable& Shader::defaultsForDraw() {
    // Handles belong to a device and can change after a re-upload, so they are fetched again from
    // the texture objects on each call.
    for (auto& [id, v] : defaults_)
        if (v.type == UniformType::Texture) v.texture = v.textureRef ? v.textureRef->gpuTexture() : 0;
    return defaults_;
}

Shader::~Shader() {
    RenderDevice& dev = Graphics::device();
    for (const auto& pass : compiled_)
        for (const auto& [bits, c] : pass)
            if (c.program && c.device == dev.id()) dev.destroyProgram(c.program);
    for (const Compiled& c : counting_)
        if (c.program && c.device == dev.id()) dev.destroyProgram(c.program);
}

} // namespace rt
