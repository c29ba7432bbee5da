/*
 * Draws developer panels with ImGui on the default framebuffer and claims the input meant for
 * them. The constructor sets up ImGui, its SDL binding and the Renderer, then hooks processEvent()
 * into the backend as event filter; it returns true for events the overlay claims. render() runs
 * the panels inside one ImGui frame and hands the resulting triangle lists to Renderer::draw(),
 * which works between a save and a restore of GL state. F1 switches the overlay on and off; while
 * hidden it draws nothing and claims only that key.
 */
#include "platform/devui/dev_overlay.h"

#include "platform/backend/sdl/sdl_backend.h"
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_sdl.h>
#include <stdexcept>
#include <string>

namespace rt {

namespace {
// Not an owner: it points at the overlay constructed last, and that overlay's destructor clears
// it.
DevOverlay* gCurrent = nullptr;

// The #version line must be the very first text of a GLSL ES 3.00 source, so the raw string starts
// right on it.
const char* kVertex = R"(#version 300 es
uniform mat4 uProjection;
in vec2 aPosition;
in vec2 aUV;
in vec4 aColor;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
})";

const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUV); })";

// Returns a shader the caller has to delete. One that fails is deleted here, after its log has
// been read for the exception.
unsigned compile(GLenum type, const char* source) {
    unsigned shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("DevOverlay: shader does not compile: ") + log);
    }
    return shader;
}

// Everything the overlay's draws change, put back afterwards: the game's
// device keeps its own record of the GL state and must find it as it left it.
struct SavedGlState {
    GLint program, vao, arrayBuffer, elementBuffer, activeTexture, texture, framebuffer;
    GLint viewport[4], scissorBox[4];
    GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha, blendEqRgb, blendEqAlpha;
    GLboolean blend, cull, depthTest, scissor, depthMask, colorMask[4];

    SavedGlState() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        // The active unit is noted before switching to unit 0. Texture bindings belong to a unit,
        // and unit 0 is the one draw() binds to, so its binding is the one to save.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEqRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEqAlpha);
        blend = glIsEnabled(GL_BLEND);
        cull = glIsEnabled(GL_CULL_FACE);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    }
    ~SavedGlState() {
        glUseProgram(GLuint(program));
        glBindVertexArray(GLuint(vao));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
        // Unit 0 is still active here. Restoring the active unit first would put this texture on
        // whichever unit the game had selected.
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        glActiveTexture(GLenum(activeTexture));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        glBlendEquationSeparate(GLenum(blendEqRgb), GLenum(blendEqAlpha));
        glBlendFuncSeparate(GLenum(blendSrcRgb), GLenum(blendDstRgb), GLenum(blendSrcAlpha), GLenum(blendDstAlpha));
        auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
        set(GL_BLEND, blend);
        set(GL_CULL_FACE, cull);
        set(GL_DEPTH_TEST, depthTest);
        set(GL_SCISSOR_TEST, scissor);
        glDepthMask(depthMask);
        glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    }
};

// Whether a point (window pixels) is over one of the overlay's windows as last
// drawn (Active holds the last frame until the next begins). Asked per event: ImGui's own capture flags only change at its next
// frame, so a move out of a window and a press in one poll would go wrong.
bool overWindow(float x, float y) {
    const ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g) return false;
    // Hidden windows and those that take no mouse input do not count, so a click on them is left
    // to the game.
    for (const ImGuiWindow* w : g->Windows)
        if (w->Active && !w->Hidden && !(w->Flags & ImGuiWindowFlags_NoMouseInputs) && w->Rect().Contains(ImVec2(x, y)))
            return true;
    return false;
}

} // namespace

// Draws ImGui's triangle lists with one GLES 3 program; the font atlas is its only texture.
class DevOverlay::Renderer {
public:
    Renderer() {
        unsigned vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, kFragment);
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        // Attached shaders are only marked for deletion; they go away together with the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) throw std::runtime_error("DevOverlay: shader program does not link");
        projection_ = glGetUniformLocation(program_, "uProjection");
        textureUniform_ = glGetUniformLocation(program_, "uTexture");

        // The setup below binds its own objects, so the bindings found here are noted and put back
        // at the end.
        GLint previousVao = 0, previousBuffer = 0, previousTexture = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // The vertex array records this binding, so vao_ has to be bound before it. The same goes
        // for the attribute pointers below, which also capture the vbo_ bound at that time.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        // The shader fixes no attribute locations, so they are asked from the linked program.
        const GLint pos = glGetAttribLocation(program_, "aPosition"), uv = glGetAttribLocation(program_, "aUV"),
                    col = glGetAttribLocation(program_, "aColor");
        glEnableVertexAttribArray(GLuint(pos));
        glEnableVertexAttribArray(GLuint(uv));
        glEnableVertexAttribArray(GLuint(col));
        glVertexAttribPointer(GLuint(pos), 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, pos));
        glVertexAttribPointer(GLuint(uv), 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, uv));
        // Colours are four bytes, normalised on the way in: 255 reaches the shader as 1.0.
        glVertexAttribPointer(GLuint(col), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, col));

        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        glGenTextures(1, &font_);
        glBindTexture(GL_TEXTURE_2D, font_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        // ImGui copies this id into its draw commands, and draw() turns it back into a GL texture
        // name.
        ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(font_)));
        glBindVertexArray(GLuint(previousVao));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousBuffer));
        glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    }
    // Needs the GL context to be current still.
    ~Renderer() {
        glDeleteTextures(1, &font_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteProgram(program_);
    }

    void draw(const ImDrawData& data) {
        const float fbW = data.DisplaySize.x * data.FramebufferScale.x, fbH = data.DisplaySize.y * data.FramebufferScale.y;
        // Nothing to draw into, for example with a minimised window. Returning here also avoids
        // the state queries.
        if (fbW <= 0 || fbH <= 0) return;
        SavedGlState saved;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, GLsizei(fbW), GLsizei(fbH));
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // Colour uses ordinary alpha blending. Alpha takes the source at full weight, so drawing
        // 0.5 over an opaque 1.0 gives 0.5 + 1.0 * 0.5 = 1.0 and the target stays opaque.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_SCISSOR_TEST);
        glUseProgram(program_);
        glUniform1i(textureUniform_, 0);
        const float l = data.DisplayPos.x, r = l + data.DisplaySize.x, t = data.DisplayPos.y, b = t + data.DisplaySize.y;
        // Column-major matrix that maps the left edge to -1, the right to 1, the top to 1 and the
        // bottom to -1. With a display 800 wide starting at 0, x = 400 becomes 400 * 2 / 800 - 1 =
        // 0.
        const float ortho[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0,
                                 (r + l) / (l - r), (t + b) / (b - t), 0, 1};
        glUniformMatrix4fv(projection_, 1, GL_FALSE, ortho);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        const ImVec2 scale = data.FramebufferScale, origin = data.DisplayPos;
        for (int n = 0; n < data.CmdListsCount; ++n) {
            const ImDrawList& list = *data.CmdLists[n];
            // Each list replaces the contents of the same two buffers, so its commands are drawn
            // before the next list is uploaded.
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.VtxBuffer.Size * sizeof(ImDrawVert)), list.VtxBuffer.Data, GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.IdxBuffer.Size * sizeof(ImDrawIdx)), list.IdxBuffer.Data,
                         GL_STREAM_DRAW);
            for (const ImDrawCmd& cmd : list.CmdBuffer) {
                if (cmd.UserCallback) {
                    // ImDrawCallback_ResetRenderState is a marker value, not a function, and must
                    // not be called.
                    if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
                    continue;
                }
                const float x1 = (cmd.ClipRect.x - origin.x) * scale.x, y1 = (cmd.ClipRect.y - origin.y) * scale.y;
                const float x2 = (cmd.ClipRect.z - origin.x) * scale.x, y2 = (cmd.ClipRect.w - origin.y) * scale.y;
                // An empty clip shows nothing, and a negative width or height would be a GL error
                // in glScissor().
                if (x2 <= x1 || y2 <= y1) continue;
                // GL measures the scissor box from the bottom, ImGui from the top. In a
                // framebuffer 600 high, a clip from y 100 to 300 starts at 600 - 300 = 300 with
                // height 200.
                glScissor(GLint(x1), GLint(fbH - y2), GLsizei(x2 - x1), GLsizei(y2 - y1));
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(cmd.GetTexID())));
                // The index type follows how ImGui was built. IdxOffset counts indices, while GL
                // wants a byte offset into the element buffer.
                glDrawElements(GL_TRIANGLES, GLsizei(cmd.ElemCount), sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(intptr_t(cmd.IdxOffset * sizeof(ImDrawIdx))));
            }
        }
        // The element buffer belongs to the vertex array: unbind it there, not in the game's.
        glBindVertexArray(0);
    }

private:
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, font_ = 0;
    GLint projection_ = -1, textureUniform_ = -1;
};

// The order matters: the style, the SDL binding and the Renderer, which reads the font atlas, all
// need the ImGui context, and the Renderer needs a current GL context too. The filter captures
// `this`, so it is installed once everything it uses exists.
DevOverlay::DevOverlay(SdlBackend& backend) : backend_(backend) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the game
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(backend.window(), nullptr);
    renderer_ = std::make_unique<Renderer>();
    backend_.setEventFilter([this](const SDL_Event& e) { return processEvent(e); });
    gCurrent = this;
}

// The filter goes first, so no event can reach a half-destroyed overlay. The GL objects and the
// SDL binding follow, and the ImGui context they were set up with goes last.
DevOverlay::~DevOverlay() {
    backend_.setEventFilter(nullptr);
    renderer_.reset();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    if (gCurrent == this) gCurrent = nullptr;
}

DevOverlay* DevOverlay::current() { return gCurrent; }

// Panels run in the order they were added, once per visible frame, between ImGui::NewFrame() and
// ImGui::Render().
void DevOverlay::addPanel(std::function<void()> draw) { panels_.push_back(std::move(draw)); }

bool DevOverlay::processEvent(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1) {
        // Holding F1 toggles once; the repeats are claimed without effect.
        if (!e.key.repeat) visible_ = !visible_;
        return true;
    }
    // Claimed like the press, so the game does not see a release without one.
    if (e.type == SDL_KEYUP && e.key.keysym.sym == SDLK_F1) return true;
    if (!visible_) {
        // Forgets presses made on the overlay. A bit left set would make it claim all mouse motion
        // once it is shown again.
        capturedButtons_ = 0;
        return false;
    }
    // ImGui is given every event while visible, including those that are then left to the game.
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        mouseX_ = float(e.button.x);
        mouseY_ = float(e.button.y);
        if (!overWindow(mouseX_, mouseY_)) return false;
        // One bit per button number: the left button (1) sets 2, the right one (3) sets 8.
        capturedButtons_ |= 1u << e.button.button;
        return true;
    // A release goes where its press went. A drag that starts on a panel and ends outside is still
    // claimed, and one that starts in the game and ends over a panel is left to the game.
    case SDL_MOUSEBUTTONUP: {
        const bool captured = capturedButtons_ & (1u << e.button.button);
        capturedButtons_ &= ~(1u << e.button.button);
        return captured;
    }
    case SDL_MOUSEMOTION:
        mouseX_ = float(e.motion.x);
        mouseY_ = float(e.motion.y);
        // While a button pressed on a panel is held, motion is claimed everywhere, so sliders and
        // window drags keep working outside the window.
        return capturedButtons_ != 0 || overWindow(mouseX_, mouseY_);
    // Judged by the position remembered from the last motion or press.
    case SDL_MOUSEWHEEL: return overWindow(mouseX_, mouseY_);
    // ImGui updates this flag when a frame begins, so the answer reflects the last drawn frame.
    case SDL_KEYDOWN: case SDL_KEYUP: case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
    default: return false;
    }
}

// When hidden it returns before a frame is begun, so panels do not run at all. The SDL binding's
// new frame comes first because it supplies the display size and time step that ImGui::NewFrame()
// uses; the draw data is complete only after ImGui::Render().
void DevOverlay::render() {
    if (!visible_) return;
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    for (auto& panel : panels_) panel();
    ImGui::Render();
    renderer_->draw(*ImGui::GetDrawData());
}

} // namespace rt
