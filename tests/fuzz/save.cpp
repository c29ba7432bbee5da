// Save files: the MS-NRBF string wrapper and the JSON text read into the stored records.
#include "framework/data/base_scriptable_object.h"
#include "framework/data/data_so.h"
#include "framework/data/game_state_so.h"
#include "framework/data/nrbf_string.h"
#include "fuzz_support.h"
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    try {
        text = TolvarLib::NrbfString::unwrap({data, size});
    } catch (const TolvarLib::SaveFormatError&) {
        return 0;
    }
    // What is read back must wrap to the same text.
    if (TolvarLib::NrbfString::unwrap(TolvarLib::NrbfString::wrap(text)) != text) std::abort();
    DataSO progress;
    GameStateSO state;
    for (TolvarLib::BaseScriptableObject* record : {static_cast<TolvarLib::BaseScriptableObject*>(&progress),
                                                    static_cast<TolvarLib::BaseScriptableObject*>(&state)}) {
        try {
            TolvarLib::readJsonText(text, *record, "'fuzz.sdata'");
        } catch (const rt::DocumentError&) {
            continue;
        }
        // A record that loaded writes a text that loads to the same record.
        std::string written = TolvarLib::toJsonText(*record);
        TolvarLib::readJsonText(written, *record, "'rewritten'");
        if (TolvarLib::toJsonText(*record) != written) std::abort();
    }
    return 0;
}
