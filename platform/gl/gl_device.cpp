/*
 * Carries out the renderer's device calls on OpenGL ES 3.0: it creates programs, meshes, textures
 * and render targets, then turns draw commands into GL state, uniforms and an indexed draw.
 * Program and texture handles are GL names, while mesh and target handles are counters that look
 * up records kept here. The current program, bound target and pass state are cached to skip
 * repeated GL calls, so code that changes them behind the cache must restore them or mark it
 * stale. The attribute locations fixed in createProgram are the stream numbers uploadMesh fills. A
 * current context is needed from construction to destruction.
 */
#include "platform/gl/gl_device.h"
#include "platform/gl/raster_threads.h"
#include <GLES3/gl3.h>
#include <cstring>
#include <stdexcept>

namespace rt {
namespace {

struct FormatInfo {
    GLenum internal, format, type;
};

// The type describes the caller's data, not the storage: half-float formats are uploaded as 32-bit
// floats and GL converts them.
FormatInfo formatInfo(TextureFormat f) {
    switch (f) {
    case TextureFormat::RGBA8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::RGBA16F: return {GL_RGBA16F, GL_RGBA, GL_FLOAT};
    case TextureFormat::RG16F: return {GL_RG16F, GL_RG, GL_FLOAT};
    case TextureFormat::R16F: return {GL_R16F, GL_RED, GL_FLOAT};
    case TextureFormat::RGBA32F: return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// Must agree with the format column of formatInfo; a smaller count here would make glTexImage2D
// read past the end of the narrowed data.
int channels(TextureFormat f) {
    switch (f) {
    case TextureFormat::RG16F: return 2;
    case TextureFormat::R16F: return 1;
    default: return 4;
    }
}

// Float uploads come as RGBA; narrower formats take their leading channels.
std::vector<float> narrow(const TextureDesc& d, const void* pixels) {
    int c = channels(d.format);
    size_t n = size_t(d.width) * size_t(d.height);
    std::vector<float> out(n * size_t(c));
    const float* src = static_cast<const float*>(pixels);
    // With RG16F, pixel 1 is read from src[4] and src[5] and lands in out[2] and out[3].
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < c; ++k) out[i * size_t(c) + size_t(k)] = src[i * 4 + size_t(k)];
    return out;
}

// Decides which glUniform call draw makes. Bools are set through the integer call, which GL
// allows.
UniformType uniformType(GLenum t) {
    switch (t) {
    case GL_FLOAT: return UniformType::Float;
    case GL_INT: case GL_BOOL: return UniformType::Int;
    case GL_FLOAT_VEC2: case GL_FLOAT_VEC3: case GL_FLOAT_VEC4: return UniformType::Vector;
    case GL_FLOAT_MAT4: return UniformType::Matrix;
    case GL_SAMPLER_2D: return UniformType::Texture;
    default: return UniformType::Float;
    }
}

// Returns a shader the caller must delete. On failure the shader is deleted here, after its log
// has been read, and the exception carries the label, the stage and the log.
unsigned compile(GLenum stage, const std::string& src, const std::string& label) {
    unsigned s = glCreateShader(stage);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096] = {0};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error("shader " + label + ": " + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                 " stage does not compile: " + log);
    }
    return s;
}

} // namespace

GlDevice::GlDevice() {
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) throw std::runtime_error("GlDevice: no OpenGL ES context is current");
    // Starts at 0 because a context older than 3.0 does not know this query and leaves the
    // variable untouched; the check below then rejects it.
    int major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    if (major < 3) throw std::runtime_error(std::string("GlDevice: OpenGL ES 3.0 needed, got ") +
                                            reinterpret_cast<const char*>(version));
    renderer_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // llvmpipe is Mesa's software rasteriser, which draws on CPU threads; hardware drivers skip
    // this step.
    if (renderer_.find("llvmpipe") != std::string::npos) spreadRasterThreads("llvmpipe-");
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        // Remembered for createTexture, which refuses every format but RGBA8 without this
        // extension.
        if (e && std::strcmp(e, "GL_EXT_color_buffer_float") == 0) floatTargets_ = true;
    }
    // Rows are packed without padding in uploads and in readbacks.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

GlDevice::~GlDevice() {
    for (auto& [h, m] : meshes_) {
        glDeleteBuffers(4, m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
    }
    for (auto& [h, t] : targets_) {
        glDeleteFramebuffers(1, &t.fbo);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    }
}

// Compiles and links the two stages, then records the active uniforms so that draw needs no name
// lookups. Any failure throws after deleting the shaders or the program made so far.
GpuHandle GlDevice::createProgram(const std::string& label, const std::string& vertex, const std::string& fragment) {
    unsigned vs = compile(GL_VERTEX_SHADER, vertex, label);
    unsigned fs = 0;
    try {
        fs = compile(GL_FRAGMENT_SHADER, fragment, label);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    unsigned p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Locations take effect at link time, so they are bound before glLinkProgram. They match the
    // stream order in uploadMesh: 0 positions, 1 normals, 2 uvs, 3 colours.
    glBindAttribLocation(p, 0, "rt_Position");
    glBindAttribLocation(p, 1, "rt_Normal");
    glBindAttribLocation(p, 2, "rt_UV");
    glBindAttribLocation(p, 3, "rt_Color");
    glLinkProgram(p);
    // An attached shader is only marked for deletion and goes away with the program, so nothing
    // needs to keep these names.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096] = {0};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error("shader " + label + ": does not link: " + log);
    }
    std::vector<UniformInfo> infos;
    GLint count = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
    int unit = 0;
    // glUniform1i writes to the program in use, so this one has to be current while its samplers
    // get their units.
    glUseProgram(p);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p, GLuint(i), sizeof name, nullptr, &size, &type, name);
        UniformInfo u;
        u.name = name;
        // GL reports an array as "name[0]"; the suffix is cut so the property id matches the plain
        // name. The location below is still asked for with the reported name.
        if (auto b = u.name.find('['); b != std::string::npos) u.name.resize(b);
        u.id = propertyId(u.name);
        u.location = glGetUniformLocation(p, name);
        u.type = uniformType(type);
        // Read for vectors only; the 4 given to other types has no effect.
        u.components = type == GL_FLOAT_VEC2 ? 2 : (type == GL_FLOAT_VEC3 ? 3 : 4);
        if (u.type == UniformType::Texture) {
            // Units are handed out once, counting from 0 in the order GL lists the samplers. The
            // assignment stays in the program, so draw only has to bind textures.
            u.textureUnit = unit++;
            glUniform1i(u.location, u.textureUnit);
        }
        infos.push_back(u);
    }
    // Puts back the program that the cache believes is in use; otherwise the next draw with it
    // would skip glUseProgram and run with this one.
    glUseProgram(currentProgram_);
    uniforms_[p] = std::move(infos);
    return p;
}

std::vector<UniformInfo> GlDevice::programUniforms(GpuHandle program) {
    auto it = uniforms_.find(program);
    return it == uniforms_.end() ? std::vector<UniformInfo>{} : it->second;
}

void GlDevice::destroyProgram(GpuHandle program) {
    // GL keeps a program alive while it is in use, and may hand its name out again later. Clearing
    // the cache stops a new program with the same name from being taken for the current one.
    if (currentProgram_ == program) { glUseProgram(0); currentProgram_ = 0; }
    uniforms_.erase(program);
    glDeleteProgram(program);
}

GpuHandle GlDevice::createMesh() {
    MeshBuffers m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(4, m.vbo);
    glGenBuffers(1, &m.ibo);
    GpuHandle h = ++nextMesh_;
    meshes_[h] = m;
    return h;
}

// Updates only the streams whose send flag is set; the others keep their buffers and attribute
// setup from earlier uploads. An unknown handle is ignored.
void GlDevice::uploadMesh(GpuHandle mesh, const MeshUpload& d) {
    auto it = meshes_.find(mesh);
    if (it == meshes_.end()) return;
    MeshBuffers& m = it->second;
    glBindVertexArray(m.vao);
    GLenum usage = d.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    const void* streams[4] = {d.positions, d.normals, d.uvs, d.colors};
    const bool send[4] = {d.sendPositions, d.sendNormals, d.sendUvs, d.sendColors};
    const int comps[4] = {3, 3, 2, 4};
    // Defaults for absent streams: an up normal, uv 0, white.
    const float defaults[4][4] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}};
    for (int s = 0; s < 4; ++s) {
        if (!send[s]) continue;
        // An absent stream reads one constant for every vertex. Zeroing the capacity makes the
        // next real upload allocate storage afresh.
        if (!streams[s] || d.vertexCount == 0) {
            glDisableVertexAttribArray(GLuint(s));
            glVertexAttrib4fv(GLuint(s), defaults[s]);
            m.capacity[s] = 0;
            continue;
        }
        size_t bytes = size_t(d.vertexCount) * size_t(comps[s]) * sizeof(float);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo[s]);
        // Sizes are compared exactly, so a smaller mesh reallocates too. For 100 vertices the
        // positions take 100 * 3 * 4 = 1200 bytes.
        if (bytes != m.capacity[s]) {
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), streams[s], usage);
            m.capacity[s] = bytes;
        } else {
            // Orphan the old storage so a frame still reading it never stalls this write.
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, usage);
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), streams[s]);
        }
        glEnableVertexAttribArray(GLuint(s));
        // Records the buffer now bound to GL_ARRAY_BUFFER in the vertex array, so the bind above
        // has to come first.
        glVertexAttribPointer(GLuint(s), comps[s], GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    if (d.sendIndices) {
        size_t bytes = size_t(d.indexCount) * sizeof(uint32_t);
        // The index buffer binding belongs to the vertex array, so draw gets it back by binding
        // the vertex array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), d.indices, GL_STATIC_DRAW);
        m.indexCapacity = bytes;
    }
    // Unbinding keeps later index buffer binds from altering this mesh.
    glBindVertexArray(0);
}

void GlDevice::destroyMesh(GpuHandle mesh) {
    auto it = meshes_.find(mesh);
    if (it == meshes_.end()) return;
    glDeleteBuffers(4, it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    glDeleteVertexArrays(1, &it->second.vao);
    meshes_.erase(it);
}

GpuHandle GlDevice::createTexture(const TextureDesc& desc, const void* pixels) {
    // Checked before a texture name is generated, so a refusal leaves nothing to delete.
    if (desc.format != TextureFormat::RGBA8 && !floatTargets_)
        throw std::runtime_error("GlDevice: float textures need GL_EXT_color_buffer_float");
    unsigned t = 0;
    glGenTextures(1, &t);
    updateTexture(t, desc, pixels);
    // 32-bit float textures are not filterable in GLES 3.0.
    setSampler(t, desc.format == TextureFormat::RGBA32F ? FilterMode::Point : desc.filter, desc.wrap);
    return t;
}

// Allocates the storage again on each call, so size and format may differ from before. Pixels for
// the float formats are four floats per texel whatever the format; RGBA8 takes bytes. Null pixels
// leave the contents undefined. It replaces the binding on unit 0, which draw sets again for the
// samplers it uses.
void GlDevice::updateTexture(GpuHandle texture, const TextureDesc& desc, const void* pixels) {
    FormatInfo f = formatInfo(desc.format);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (desc.format != TextureFormat::RGBA8 && pixels) {
        std::vector<float> data = narrow(desc, pixels);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(f.internal), desc.width, desc.height, 0, f.format, f.type, data.data());
    } else if (!pixels && desc.format != TextureFormat::RGBA8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(f.internal), desc.width, desc.height, 0, f.format, GL_HALF_FLOAT,
                     nullptr);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(f.internal), desc.width, desc.height, 0, f.format, f.type, pixels);
    }
}

// One filter serves both minifying and magnifying, and no mipmap filter is chosen, so a texture
// with only level 0 is complete.
void GlDevice::setSampler(GpuHandle texture, FilterMode filter, WrapMode wrap) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint fl = filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint wr = wrap == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, fl);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, fl);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wr);
}

void GlDevice::destroyTexture(GpuHandle texture) {
    unsigned t = texture;
    glDeleteTextures(1, &t);
}

// Attaches an existing colour texture, which stays the caller's to destroy, and adds a depth
// buffer of its own if depthBits is above 0. Up to 16 bits gives plain 16-bit depth; above that,
// 24-bit depth with 8-bit stencil.
GpuHandle GlDevice::createRenderTarget(GpuHandle colorTexture, const TextureDesc& desc, int depthBits) {
    Target t;
    t.format = desc.format;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    if (depthBits > 0) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, depthBits > 16 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16,
                              desc.width, desc.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthBits > 16 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, t.depth);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    GpuHandle h = ++nextTarget_;
    targets_[h] = t;
    // Creation must not disturb the pass in progress, so the earlier binding returns before a
    // failure is reported. The record is stored by then, which lets destroyRenderTarget clean up
    // an incomplete target.
    glBindFramebuffer(GL_FRAMEBUFFER, boundTarget_ ? targets_[boundTarget_].fbo : 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        destroyRenderTarget(h);
        throw std::runtime_error("GlDevice: render target " + std::to_string(desc.width) + "x" +
                                 std::to_string(desc.height) + " is incomplete (status " + std::to_string(status) +
                                 ")");
    }
    return h;
}

void GlDevice::destroyRenderTarget(GpuHandle target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    // Deleting the bound framebuffer makes GL fall back to the default one; the cached handle has
    // to follow.
    if (boundTarget_ == target) { glBindFramebuffer(GL_FRAMEBUFFER, 0); boundTarget_ = 0; }
    glDeleteFramebuffers(1, &it->second.fbo);
    if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
    targets_.erase(it);
}

// A handle with no record, 0 among them, selects the default framebuffer.
void GlDevice::bindTarget(GpuHandle target, const std::string&) {
    auto it = targets_.find(target);
    glBindFramebuffer(GL_FRAMEBUFFER, it == targets_.end() ? 0 : it->second.fbo);
    boundTarget_ = it == targets_.end() ? 0 : target;
}

// The scissor box is kept equal to the viewport for clear, which is the one place here that turns
// the scissor test on.
void GlDevice::setViewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
    glScissor(x, y, width, height);
}

void GlDevice::clear(bool color, bool depth, Color value) {
    GLbitfield bits = 0;
    // Clears obey the masks and the scissor: open the masks, clip to the viewport.
    glEnable(GL_SCISSOR_TEST);
    if (color) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(value.r, value.g, value.b, value.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glDepthMask(GL_TRUE);
        glClearDepthf(1.0f);
        // Stencil is cleared along with depth, as both share one buffer in the 24-bit targets. GL
        // ignores the stencil bit where there is none.
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (bits) glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    // The masks opened above may differ from state_, so the next applyState has to set everything
    // again.
    stateKnown_ = false;
}

// Tells the driver that the colour contents need not be kept; they are undefined until drawn or
// cleared again. GL names the attachment differently for the default framebuffer and for a created
// one.
void GlDevice::discardColor() {
    const GLenum attachment = boundTarget_ ? GL_COLOR_ATTACHMENT0 : GL_COLOR;
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &attachment);
}

// Issues GL calls only for what differs from the last applied state, or for everything when that
// state is not known. state_ must match GL for the comparisons to hold.
void GlDevice::applyState(const PassState& s) {
    bool all = !stateKnown_;
    if (all || s.blend != state_.blend) {
        switch (s.blend) {
        case BlendMode::Off: glDisable(GL_BLEND); break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha gets its own factors so that coverage builds up in the target: 0.5 over 0.5
            // gives 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive: glEnable(GL_BLEND); glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
        case BlendMode::Premultiplied: glEnable(GL_BLEND); glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case BlendMode::Multiply: glEnable(GL_BLEND); glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
        }
    }
    if (all || s.zwrite != state_.zwrite) glDepthMask(s.zwrite ? GL_TRUE : GL_FALSE);
    // GL skips depth writes with the test off, so "always" keeps the test on when writing.
    bool depthOn = !(s.ztest == ZTest::Always && !s.zwrite);
    // The test's on/off switch depends on two fields, so the old switch is worked out from both.
    // Going from Always without writes to Always with writes turns the test on, though ztest
    // itself is unchanged.
    bool depthWasOn = !(state_.ztest == ZTest::Always && !state_.zwrite);
    if (all || depthOn != depthWasOn) {
        if (depthOn) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
    }
    if (all || s.ztest != state_.ztest) {
        // Indexed by the enum's value, so the order here must follow the order of ZTest.
        static const GLenum fn[] = {GL_LESS, GL_LEQUAL, GL_ALWAYS, GL_GREATER, GL_GEQUAL, GL_EQUAL, GL_NOTEQUAL};
        glDepthFunc(fn[int(s.ztest)]);
    }
    if (all || s.cull != state_.cull) {
        if (s.cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
    }
    if (all || s.colorMask != state_.colorMask) {
        GLboolean c = s.colorMask ? GL_TRUE : GL_FALSE;
        glColorMask(c, c, c, c);
    }
    if (all) glFrontFace(GL_CW);  // left-handed world: clockwise triangles face the viewer
    state_ = s;
    stateKnown_ = true;
}

// Does nothing for an unknown mesh or program or an empty index range. Otherwise it sets state,
// program and uniforms before the draw call.
void GlDevice::draw(const DrawCommand& c) {
    auto mit = meshes_.find(c.mesh);
    auto uit = uniforms_.find(c.program);
    if (mit == meshes_.end() || uit == uniforms_.end() || c.indexCount <= 0) return;
    applyState(c.state);
    if (currentProgram_ != c.program) {
        glUseProgram(c.program);
        currentProgram_ = c.program;
    }
    for (const UniformInfo& u : uit->second) {
        const UniformValue* v = nullptr;
        // Tables are searched in the order given and the first hit wins, so earlier tables
        // override later ones. Null entries are skipped.
        for (const UniformTable* t : c.tables) {
            if (t && (v = t->find(u.id))) break;
        }
        if (u.type == UniformType::Texture) {
            glActiveTexture(GL_TEXTURE0 + GLenum(u.textureUnit));
            // Bound even when no table has a value, so a texture left by an earlier draw does not
            // show up here.
            glBindTexture(GL_TEXTURE_2D, v ? v->texture : 0);
            continue;
        }
        static const UniformValue zero;
        // Uniform values persist in a program between draws; writing a default replaces what an
        // earlier draw left.
        if (!v) v = &zero;
        switch (u.type) {
        case UniformType::Float: glUniform1f(u.location, v->v[0]); break;
        case UniformType::Int: glUniform1i(u.location, int(v->v[0])); break;
        case UniformType::Vector:
            if (u.components == 2) glUniform2fv(u.location, 1, v->v.data());
            else if (u.components == 3) glUniform3fv(u.location, 1, v->v.data());
            else glUniform4fv(u.location, 1, v->v.data());
            break;
        case UniformType::Matrix: glUniformMatrix4fv(u.location, 1, GL_FALSE, v->v.data()); break;
        default: break;
        }
    }
    glBindVertexArray(mit->second.vao);
    // The last argument is a byte offset into the bound index buffer: firstIndex 6 starts at byte
    // 24.
    glDrawElements(GL_TRIANGLES, c.indexCount, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(uintptr_t(c.firstIndex) * sizeof(uint32_t)));
    glBindVertexArray(0);
}

// Reads the framebuffer bound at the time, bottom row first. The caller provides 4 bytes per
// pixel, or 16 with asFloat: 64 by 64 floats need 65536 bytes.
void GlDevice::readPixels(int x, int y, int width, int height, bool asFloat, void* out) {
    glReadPixels(x, y, width, height, GL_RGBA, asFloat ? GL_FLOAT : GL_UNSIGNED_BYTE, out);
}

void GlDevice::flush() { glFlush(); }

void GlDevice::finish() {
#ifdef __EMSCRIPTEN__
    // WebGL cannot block on a fence (its longest client wait is 0): its finish waits instead.
    glFinish();
    return;
#endif
    // A fence on the last command: the wait ends when the driver has done the
    // work, not merely queued it.
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) {
        glFinish();
        return;
    }
    // Each round waits up to one second (the limit is in nanoseconds) and a timeout starts
    // another. The flush bit makes sure the fence is submitted; without it the wait might never
    // end.
    while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(fence);
}

} // namespace rt
