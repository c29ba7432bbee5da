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
    size_t line = source.find('\n') + 1;
    return source.substr(0, line) + defines + source.substr(line);
}

std::string readFile(const std::string& path) { return Assets::readText(path); }

std::string trim(const std::string& s) {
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

struct Searcher {
    std::mutex mutex;
    std::string chosen;  // set by setSearchPath; else the asset root's "shaders"
    std::string folder;
    bool indexed = false;
    std::unordered_map<std::string, std::string> paths;  // name or stem -> file
    std::unordered_map<std::string, std::shared_ptr<Shader>> loaded;
};
Searcher& searcher() {
    static Searcher s;
    return s;
}

// Shaders come from the asset root like every other asset (JR_ASSET_DIR included):
// a different root is a different set of shaders.
void followRoot(Searcher& s) {
    std::string folder = s.chosen.empty() ? Assets::root() + "/shaders" : s.chosen;
    if (folder == s.folder) return;
    s.folder = std::move(folder);
    s.indexed = false;
    s.loaded.clear();
}

void indexFolder(Searcher& s) {
    s.paths.clear();
    s.indexed = true;
    std::error_code ec;
    if (!fs::is_directory(s.folder, ec)) return;
    for (const auto& e : fs::recursive_directory_iterator(s.folder, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".glsl") continue;
        if (e.path().parent_path().filename() == "include") continue;
        std::string path = e.path().string();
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

// Reads a shader document one line at a time: directives go to their handlers (one per
// directive, found by name), other lines to the code section the last directive opened;
// finish() declares the properties, binds the variants and writes each pass's sources.
class ShaderParser {
public:
    ShaderParser(Shader& shader, const std::string& origin, const std::string& includeDir)
        : sh_(shader), origin_(origin), includeDir_(includeDir) {}

    void line(const std::string& raw);
    void finish();

private:
    using Words = std::vector<std::string>;
    using Handler = void (ShaderParser::*)(const Words& w, const std::string& line);
    struct PassText {
        std::string name;
        PassState state;
        std::string common = {}, vertex = {}, fragment = {};
    };
    enum class Section { None, Common, Vertex, Fragment };

    static const std::unordered_map<std::string, Handler>& handlers();

    [[noreturn]] void fail(const std::string& why) const {
        throw ParseError("shader '" + origin_ + "' line " + std::to_string(lineNo_) + ": " + why);
    }
    const std::string& arg(const Words& w, size_t i) const {
        if (w.size() <= i) fail(w[0] + " needs a value");
        return w[i];
    }
    PassState& state() { return passes_.empty() ? defaultState_ : passes_.back().state; }
    std::string& target();
    void include(const std::string& file, int depth);

    void onShader(const Words& w, const std::string& line);
    void onQueue(const Words& w, const std::string& line);
    void onProperty(const Words& w, const std::string& line);
    void onBlend(const Words& w, const std::string& line);
    void onZWrite(const Words& w, const std::string& line);
    void onZTest(const Words& w, const std::string& line);
    void onCull(const Words& w, const std::string& line);
    void onColorMask(const Words& w, const std::string& line) { state().colorMask = arg(w, 1) != "off"; }
    void onVariant(const Words& w, const std::string& line);
    void onPass(const Words& w, const std::string& line) {
        passes_.push_back({arg(w, 1), defaultState_});
        section_ = Section::None;
    }
    void onCommon(const Words&, const std::string&) { section_ = Section::Common; }
    void onVertex(const Words&, const std::string&) { section_ = Section::Vertex; }
    void onFragment(const Words&, const std::string&) { section_ = Section::Fragment; }
    void onInclude(const Words& w, const std::string& line) {
        if (section_ == Section::None) fail("@include outside a code section");
        include(arg(w, 1), 0);
    }

    // The uniform declarations of the properties; their defaults go into the shader.
    std::string declareProperties();
    void bindVariants();
    void writePasses(const std::string& decls);

    Shader& sh_;
    const std::string& origin_;
    const std::string& includeDir_;
    PassState defaultState_;
    std::string sharedCommon_;
    std::vector<std::pair<std::string, int>> variantLines_;  // property named, line
    std::vector<PassText> passes_;
    Section section_ = Section::None;
    int lineNo_ = 0;
};

const std::unordered_map<std::string, ShaderParser::Handler>& ShaderParser::handlers() {
    static const std::unordered_map<std::string, Handler> table = {
        {"@shader", &ShaderParser::onShader},       {"@queue", &ShaderParser::onQueue},
        {"@property", &ShaderParser::onProperty},   {"@blend", &ShaderParser::onBlend},
        {"@zwrite", &ShaderParser::onZWrite},       {"@ztest", &ShaderParser::onZTest},
        {"@cull", &ShaderParser::onCull},           {"@colormask", &ShaderParser::onColorMask},
        {"@variant", &ShaderParser::onVariant},     {"@pass", &ShaderParser::onPass},
        {"@common", &ShaderParser::onCommon},       {"@vertex", &ShaderParser::onVertex},
        {"@fragment", &ShaderParser::onFragment},   {"@include", &ShaderParser::onInclude},
    };
    return table;
}

std::string& ShaderParser::target() {
    if (section_ == Section::Common) return passes_.empty() ? sharedCommon_ : passes_.back().common;
    if (passes_.empty()) passes_.push_back({"MAIN", defaultState_});
    return section_ == Section::Vertex ? passes_.back().vertex : passes_.back().fragment;
}

void ShaderParser::include(const std::string& file, int depth) {
    if (depth > 8) fail("includes nest too deeply at '" + file + "'");
    std::string path = (fs::path(includeDir_.empty() ? fs::path(origin_).parent_path() : fs::path(includeDir_)) /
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
        if (t.rfind("@include", 0) == 0) include(trim(t.substr(8)), depth + 1);
        else target() += l + "\n";
    }
}

void ShaderParser::line(const std::string& raw) {
    ++lineNo_;
    std::string line = trim(raw);
    if (line.empty() || line[0] != '@') {
        if (section_ == Section::None) {
            if (!line.empty() && line.rfind("//", 0) != 0) fail("code outside @common, @vertex or @fragment");
            return;
        }
        target() += raw + "\n";
        return;
    }
    Words w = words(line);
    auto handler = handlers().find(w[0]);
    if (handler == handlers().end()) fail("unknown directive " + w[0]);
    (this->*handler->second)(w, line);
}

void ShaderParser::onShader(const Words&, const std::string& line) {
    sh_.name_ = trim(line.substr(7));
    if (sh_.name_.empty()) fail("@shader needs a name");
}

void ShaderParser::onQueue(const Words& w, const std::string&) {
    const std::string& q = arg(w, 1);
    if (q == "geometry") sh_.queue_ = Shader::kQueueGeometry;
    else if (q == "transparent") sh_.queue_ = Shader::kQueueTransparent;
    else if (q == "background") sh_.queue_ = 1000;
    else {
        try { sh_.queue_ = std::stoi(q); } catch (...) { fail("bad @queue '" + q + "'"); }
    }
}

void ShaderParser::onProperty(const Words& w, const std::string&) {
    ShaderProperty p;
    p.name = arg(w, 1);
    p.id = propertyId(p.name);
    const std::string& kind = arg(w, 2);
    std::vector<float> nums;
    for (size_t i = 3; i < w.size() && kind != "texture"; ++i) {
        try { nums.push_back(std::stof(w[i])); } catch (...) { fail("bad number '" + w[i] + "' for " + p.name); }
    }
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
        p.value.type = UniformType::Texture;
    } else fail("unknown property kind '" + kind + "'");
    for (const auto& q : sh_.properties_) if (q.name == p.name) fail("property " + p.name + " declared twice");
    sh_.properties_.push_back(p);
}

void ShaderParser::onBlend(const Words& w, const std::string&) {
    const std::string& b = arg(w, 1);
    BlendMode m;
    if (b == "off") m = BlendMode::Off;
    else if (b == "alpha") m = BlendMode::Alpha;
    else if (b == "additive") m = BlendMode::Additive;
    else if (b == "premultiplied") m = BlendMode::Premultiplied;
    else if (b == "multiply") m = BlendMode::Multiply;
    else fail("unknown blend '" + b + "'");
    state().blend = m;
}

void ShaderParser::onZWrite(const Words& w, const std::string&) {
    const std::string& b = arg(w, 1);
    if (b != "on" && b != "off") fail("@zwrite is on or off");
    state().zwrite = b == "on";
}

void ShaderParser::onZTest(const Words& w, const std::string&) {
    static const char* names[] = {"less", "lequal", "always", "greater", "gequal", "equal", "notequal"};
    const std::string& b = arg(w, 1);
    int found = -1;
    for (int i = 0; i < 7; ++i) if (b == names[i]) found = i;
    if (found < 0) fail("unknown ztest '" + b + "'");
    state().ztest = ZTest(found);
}

void ShaderParser::onCull(const Words& w, const std::string&) {
    const std::string& b = arg(w, 1);
    if (b == "back") state().cull = CullMode::Back;
    else if (b == "front") state().cull = CullMode::Front;
    else if (b == "off") state().cull = CullMode::Off;
    else fail("unknown cull '" + b + "'");
}

void ShaderParser::onVariant(const Words& w, const std::string&) {
    Shader::Variant v;
    v.define = arg(w, 1);
    const std::string& prop = arg(w, 2);
    if (v.define.rfind("RT_", 0) != 0) fail("@variant defines start with RT_, not '" + v.define + "'");
    v.property = propertyId(prop);
    for (const Shader::Variant& o : sh_.variants_)
        if (o.define == v.define) fail("variant " + v.define + " declared twice");
    if (sh_.variants_.size() >= 30) fail("too many variants");
    sh_.variants_.push_back(std::move(v));
    variantLines_.push_back({prop, lineNo_});
}

void ShaderParser::finish() {
    if (passes_.empty()) throw ParseError("shader '" + origin_ + "' has no pass (no @vertex or @pass)");
    std::string decls = declareProperties();
    bindVariants();
    writePasses(decls);
}

std::string ShaderParser::declareProperties() {
    std::string decls;
    for (const auto& p : sh_.properties_) {
        static const char* types[] = {"float", "int", "vec4", "vec4", "mat4", "sampler2D"};
        decls += std::string("uniform ") + types[int(p.kind)] + " " + p.name + ";\n";
        if (p.kind == PropertyKind::Texture) {
            UniformValue v;
            v.type = UniformType::Texture;
            v.textureRef = p.defaultTexture == "black" ? Texture2D::black()
                           : p.defaultTexture == "gray" ? Texture2D::gray()
                                                        : Texture2D::white();
            sh_.defaults_.set(p.id, v);
        } else {
            sh_.defaults_.set(p.id, p.value);
        }
    }
    return decls;
}

void ShaderParser::bindVariants() {
    for (size_t i = 0; i < sh_.variants_.size(); ++i) {
        lineNo_ = variantLines_[i].second;
        const ShaderProperty* p = sh_.property(sh_.variants_[i].property);
        if (!p || p->kind != PropertyKind::Texture)
            fail("@variant " + sh_.variants_[i].define + " needs a texture property, not '" + variantLines_[i].first +
                 "'");
        sh_.variants_[i].whenBound = sh_.defaults_.find(p->id)->textureRef;
    }
}

void ShaderParser::writePasses(const std::string& decls) {
    for (auto& pt : passes_) {
        if (trim(pt.vertex).empty() || trim(pt.fragment).empty())
            throw ParseError("shader '" + origin_ + "' pass " + pt.name + " needs both @vertex and @fragment code");
        std::string head = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
        std::string body = std::string(kBuiltins) + decls + sharedCommon_ + pt.common;
        ShaderPass sp;
        sp.name = pt.name;
        sp.state = pt.state;
        sp.vertexSource = head + "#define VERTEX 1\n" + body +
                          "layout(location = 0) in vec3 rt_Position;\nlayout(location = 1) in vec3 rt_Normal;\n"
                          "layout(location = 2) in vec2 rt_UV;\nlayout(location = 3) in vec4 rt_Color;\n" +
                          pt.vertex;
        sp.fragmentSource = head + "#define FRAGMENT 1\n" + body + "out vec4 fragColor;\n" + pt.fragment;
        sp.countingSource = head + "#define FRAGMENT 1\n" + body +
                            "out vec4 fragColor;\nvoid main() { fragColor = vec4(1.0 / 255.0, 0.0, 0.0, 1.0); }\n";
        sh_.passes_.push_back(std::move(sp));
    }
    sh_.compiled_.resize(sh_.passes_.size());
    sh_.counting_.resize(sh_.passes_.size());
}

std::shared_ptr<Shader> Shader::parse(const std::string& text, const std::string& origin,
                                      const std::string& includeDir) {
    auto sh = std::make_shared<Shader>();
    sh->origin_ = origin;
    sh->name_ = fs::path(origin).stem().string();
    ShaderParser parser(*sh, origin, includeDir);
    std::istringstream in(text);
    for (std::string raw; std::getline(in, raw);) parser.line(raw);
    parser.finish();
    return sh;
}

std::shared_ptr<Shader> Shader::load(const std::string& path) { return parse(readFile(path), path); }

std::shared_ptr<Shader> Shader::tryFind(const std::string& name) {
    Searcher& s = searcher();
    std::lock_guard lock(s.mutex);
    followRoot(s);
    if (auto it = s.loaded.find(name); it != s.loaded.end()) return it->second;
    if (!s.indexed) indexFolder(s);
    auto it = s.paths.find(name);
    if (it == s.paths.end()) return nullptr;
    auto sh = load(it->second);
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
    s.chosen = folder;
    followRoot(s);
}

const std::string& Shader::searchPath() {
    Searcher& s = searcher();
    std::lock_guard lock(s.mutex);
    followRoot(s);
    return s.folder;
}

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

uint32_t Shader::variantFor(const UniformTable& material, const UniformTable& globals) const {
    auto bound = [&](int id) -> const Texture* {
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
    Compiled& c = compiled_[size_t(index)][variant];
    if (c.device == Graphics::device().id()) return c.program;  // sources are built only to compile
    if (variant == 0) return compile(c, p.name, p.vertexSource, p.fragmentSource);
    std::string defines, label = p.name + " (";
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
    c.device = dev.id();
    return c.program;
}

UniformTable& Shader::defaultsForDraw() {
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
