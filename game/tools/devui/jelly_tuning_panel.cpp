/*
 * Draws the tuning window from a callback that the overlay keeps. Each draw samples the timings,
 * looks up the player and the enemy in the scene, and edits their jelly records in place through
 * editFields. The save button sends a record to saveRecordDocument, and the outcome stays beside
 * it as a status. The timings and statuses live in the callback, so they last from one draw to the
 * next.
 */
#include "game/tools/devui/jelly_tuning_panel.h"

#include "framework/core/app_utility.h"
#include "framework/core/gui_skin_so.h"
#include "platform/log/log.h"

#include "game/jelly/elastic_mesh.h"
#include "game/jelly/jelly_parameters_so.h"
#include "game/race/enemy.h"
#include "game/race/player.h"
#include "platform/devui/field_editor.h"
#include "game/tools/record_document.h"
#include "platform/devui/dev_overlay.h"
#include "platform/runtime/runtime.h"
#include <imgui.h>
#include <algorithm>
#include <cfloat>
#include <array>
#include <string>

namespace {

// Two rings of 120 samples that share one write position, so the same slot in both belongs to the
// same frame.
struct Timings {
    std::array<float, 120> frameMs{}, jellyMs{};
    int next = 0;
    long long lastFrame = -1;
    void sample() {
        const long long frame = rt::Runtime::current().frameCount();
        // Taken before the frame check, so a sum gathered while the overlay was not drawing is
        // dropped here and does not reach the next sample.
        const double jelly = ElasticMesh::takeStepSeconds() * 1000.0;
        // Steps summed over frames the overlay did not see would read as one slow frame.
        if (frame == lastFrame + 1) {
            frameMs[size_t(next)] = ImGui::GetIO().DeltaTime * 1000.0f;
            jellyMs[size_t(next)] = float(jelly);
            next = (next + 1) % int(frameMs.size());
        }
        // Updated even when the sample was dropped: after a gap from frame 10 to 50, frame 50 is
        // skipped and frame 51 is recorded.
        lastFrame = frame;
    }
    // The newest sample sits just before the write position; adding the size first keeps the index
    // from going negative, so next = 0 reads slot 119. Before the first sample this gives 0.
    float latest(const std::array<float, 120>& a) const { return a[size_t((next + int(a.size()) - 1) % int(a.size()))]; }
};

struct SaveStatus {
    std::string text;
    bool error = false;
};

void recordSection(const char* title, JellyParametersSO& params, SaveStatus& status) {
    if (!ImGui::CollapsingHeader(title, ImGuiTreeNodeFlags_DefaultOpen)) return;
    // Two records can show the same field labels and the same button, so the title keeps their
    // ImGui IDs apart. The early return above comes before this push, which keeps push and pop
    // balanced.
    ImGui::PushID(title);
    ImGui::TextDisabled("%s", params.assetPath().empty() ? "(made in code)" : params.assetPath().c_str());
    editFields(params);
    if (ImGui::Button("save")) {
        try {
            // A record made in code throws here, and its message is shown in red while the window
            // goes on drawing.
            status = {"saved " + saveRecordDocument(params), false};
        } catch (const std::exception& e) {
            status = {e.what(), true};
        }
    }
    if (!status.text.empty()) {
        ImGui::SameLine();
        ImGui::TextColored(status.error ? ImVec4(1, 0.4f, 0.4f, 1) : ImVec4(0.5f, 1, 0.5f, 1), "%s", status.text.c_str());
    }
    ImGui::PopID();
}

void drawPanel(Timings& timings, SaveStatus& playerStatus, SaveStatus& enemyStatus) {
    // Sampled before the window begins, so the rings keep filling while it is collapsed.
    timings.sample();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(470, 600), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (!ImGui::Begin("Jelly tuning (F1)")) {
        // ImGui needs End after every Begin, even one that returned false, so each early return
        // below calls it too.
        ImGui::End();
        return;
    }
    ImGui::Text("frame %.2f ms   jelly step %.3f ms", timings.latest(timings.frameMs), timings.latest(timings.jellyMs));
    // The write position is also the oldest sample, so starting the plot there draws the ring from
    // oldest to newest.
    ImGui::PlotLines("##frame", timings.frameMs.data(), int(timings.frameMs.size()), timings.next, "frame ms", 0, FLT_MAX,
                     ImVec2(0, 36));
    ImGui::PlotLines("##jelly", timings.jellyMs.data(), int(timings.jellyMs.size()), timings.next, "jelly step ms", 0, FLT_MAX, ImVec2(0, 36));

    // Looked up again on every draw, so no pointer to an object outlives a scene change. When
    // there are several, the first one found is tuned.
    auto players = rt::findObjectsOfType<Player>();
    auto enemies = rt::findObjectsOfType<Enemy>();
    Player* player = players.empty() ? nullptr : players.front();
    Enemy* enemy = enemies.empty() ? nullptr : enemies.front();
    if (!player && !enemy) {
        ImGui::TextWrapped("No race in this scene: the tuning shows once the game scene runs.");
        ImGui::End();
        return;
    }
    if (player) {
        float index = player->currentStateIndex();
        // The state is set only when the slider moves; otherwise the player's own index is left to
        // the game.
        if (ImGui::SliderFloat("shape index", &index, 0, Player::kMaxStateIndex, "%.2f")) player->setState(index);
    }
    // Each link may be missing, and a null body or record just leaves its section out.
    ElasticMesh* playerBody = player && player->jellyRacer() ? player->jellyRacer()->elasticMesh() : nullptr;
    ElasticMesh* enemyBody = enemy ? enemy->elasticMesh() : nullptr;
    JellyParametersSO* playerParams = playerBody ? playerBody->jellyParams().get() : nullptr;
    JellyParametersSO* enemyParams = enemyBody ? enemyBody->jellyParams().get() : nullptr;
    if (playerParams) recordSection("player jelly", *playerParams, playerStatus);
    // With one record behind both bodies, a second section would edit the same values and save the
    // same document.
    if (enemyParams && enemyParams == playerParams) {
        ImGui::TextDisabled("The enemy's jelly shares the player's record.");
    } else if (enemyParams) {
        recordSection("enemy jelly", *enemyParams, enemyStatus);
    }
    if (enemy && ImGui::CollapsingHeader("enemy tuning", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::PushID("enemy tuning");
        editFields(*enemy);
        ImGui::PopID();
    }
    ImGui::End();
}

// The developer screens wear the designers' skin; without it they keep the default look.
void applySkin() {
    std::shared_ptr<TolvarLib::GUISkinSO> skin;
    try {
        skin = TolvarLib::AppUtility::GUISkin();
    } catch (const std::exception& e) {
        rt::Log::warning(std::string("[AppUtility::GUISkin] ") + e.what());
        return;
    }
    auto colour = [](rt::Color c) { return ImVec4(c.r, c.g, c.b, c.a); };
    // The style and IO belong to the current ImGui context, so one must exist before the panel is
    // installed.
    ImGuiStyle& style = ImGui::GetStyle();
    style.Colors[ImGuiCol_WindowBg] = colour(skin->windowBackground());
    style.Colors[ImGuiCol_Text] = colour(skin->text());
    style.Colors[ImGuiCol_Button] = colour(skin->button());
    style.Colors[ImGuiCol_ButtonHovered] = colour(skin->buttonHovered());
    style.Colors[ImGuiCol_ButtonActive] = colour(skin->buttonActive());
    style.Colors[ImGuiCol_FrameBg] = colour(skin->frameBackground());
    style.Colors[ImGuiCol_Header] = colour(skin->header());
    ImGui::GetIO().FontGlobalScale = skin->fontScale();
}

} // namespace

void installJellyTuningPanel(rt::DevOverlay& overlay) {
    applySkin();
    // The lambda is mutable because drawPanel changes the captured timings and statuses.
    overlay.addPanel([timings = Timings{}, player = SaveStatus{}, enemy = SaveStatus{}]() mutable {
        drawPanel(timings, player, enemy);
    });
}
