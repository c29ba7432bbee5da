// Mirrors its object's place across its parent while the language in use reads
// right to left, so a row reads from the right: a settings label at the right
// with its switch at the left. It follows a change of language at once (see
// TextLocalization::relocalizeAll). The text inside keeps its own order: the
// text engine sets right-to-left paragraphs from the right, numbers left to right.
// With _mirrorImage its drawing turns too: a switch is on with its knob at the left.
#pragma once
#include "platform/assets/fields.h"
#include "platform/scene/component.h"

namespace TolvarLib {

class RightToLeftMirror : public rt::Behaviour {
public:
    void awake() override;
    // Mirrors or unmirrors the object when the reading direction changed.
    void apply();
    // apply() on every one of the loaded scenes, shown or not.
    static void applyAll();

    bool _mirrorImage = false;
    FIELDS(_mirrorImage)

private:
    bool mirrored_ = false;
};

} // namespace TolvarLib
