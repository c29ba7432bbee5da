// The legacy save file: any MS-NRBF stream through the object-graph reader, and
// the SaveGameData record read from it.
#include "framework/data/nrbf.h"
#include "framework/data/save_game_data.h"
#include "fuzz_support.h"
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        TolvarLib::nrbf::read({data, size});
    } catch (const TolvarLib::SaveFormatError&) {
    }
    TolvarLib::SaveGameData record;
    try {
        record = TolvarLib::SaveGameData::fromNrbf({data, size});
    } catch (const TolvarLib::SaveFormatError&) {
        return 0;
    }
    // A record that loaded writes a stream that reads back to the same bytes
    // (compared as bytes: a stored NaN never equals itself).
    const rt::Bytes written = record.toNrbf();
    if (TolvarLib::SaveGameData::fromNrbf(written).toNrbf() != written) std::abort();
    return 0;
}
