// Tuned records written back to their documents load again with the tuned values.
#include "temp_dir.h"
#include "game/jelly/jelly_parameters_so.h"
#include "game/tools/record_document.h"
#include "platform/assets/assets.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/storage/storage.h"
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The record goes through load, change, save, unload and a second load, so the final comparisons
// read values that travelled through the written document.
TEST(RecordDocument, SavedTuningLoadsBackInTheContentToolsForm) {
    rt::Log::setStderrEnabled(false);
    const fs::path dir = jrtest::makeTempDir("record-document");
    fs::create_directories(dir / "data" / "jelly");
    // Saving overwrites the document it loaded from, so a copy in the temporary folder keeps the
    // source tree unchanged.
    fs::copy_file(fs::path(JR_SOURCE_DIR) / "assets/data/jelly/jelly_parameters.json", dir / "data/jelly/jelly_parameters.json");
    rt::Runtime::create({.fixedStep = true});
    rt::Assets::setRoot(dir.string());

    auto params = rt::Assets::load<JellyParametersSO>("data/jelly/jelly_parameters");
    params->_springFactor = 1.25f;
    params->_springCurve = rt::AnimationCurve({{0, 150, 0, 100}, {1, 300, 100, 0}});
    params->_dampRandomValues = {0.5f, 1.5f};
    const std::string file = saveRecordDocument(*params);
    EXPECT_EQ(file, (dir / "data/jelly/jelly_parameters.json").string());
    const std::string text = rt::Storage::readAllText(file);
    // A search backwards from position 0 can match only at the start, which makes this a prefix
    // check on the type line and the first field.
    EXPECT_EQ(text.rfind("{\n  \"type\": \"JellyParametersSO\",\n  \"_springCurve\": [", 0), 0u) << text;
    EXPECT_EQ(text, recordDocumentText(*params));

    // Dropping the loaded records makes the next load read the file again; params keeps the old
    // object for comparison.
    rt::Assets::unloadAll();
    auto loaded = rt::Assets::load<JellyParametersSO>("data/jelly/jelly_parameters");
    ASSERT_NE(loaded.get(), params.get());
    EXPECT_EQ(loaded->_springFactor, 1.25f);
    EXPECT_EQ(loaded->_springCurve.keys(), params->_springCurve.keys());
    EXPECT_EQ(loaded->_dampRandomValues, params->_dampRandomValues);
    EXPECT_EQ(loaded->_jumpEffectYStrength, params->_jumpEffectYStrength);

    // This record came from no document, so the save has no file to write to and must throw.
    JellyParametersSO madeInCode;
    EXPECT_THROW(saveRecordDocument(madeInCode), std::invalid_argument);

    rt::Runtime::shutdown();
    rt::Assets::setRoot({});
    fs::remove_all(dir);
    rt::Log::setStderrEnabled(true);
}

} // namespace
