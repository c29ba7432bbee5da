// The legacy save file "save.dat" (an MS-NRBF object graph of SaveGameData).
#include "framework/data/save_game_data.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TolvarLib::SaveGameData save;
    try {
        save = TolvarLib::SaveGameData::fromNrbf({data, size});
    } catch (const TolvarLib::SaveFormatError&) {
        return 0;
    }
    // What was read writes back to a stream that reads as the same record (compared
    // as written bytes: a NaN read from the file is not equal to itself).
    const rt::Bytes written = save.toNrbf();
    if (TolvarLib::SaveGameData::fromNrbf(written).toNrbf() != written) std::abort();
    return 0;
}
