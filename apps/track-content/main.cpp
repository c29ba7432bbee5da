// track-content: writes the track's designer data, the same bytes every run.
//
//   track-content [--out ASSET_DIR] [--report]
//
// Under ASSET_DIR (default: the repository's assets/) it replaces
//   meshes/track/*.mesh          gate walls, gate frame, road and curb ribbons, finish
//   materials/*.json             ground, gate, sky and finish materials per palette
//   templates/track/*.json       the gate (one variant per kind) and the segments
//   data/palettes/*.json         ColorPalette records
//   data/levels/level_NN.json    LevelData records
// --report prints each gate kind's accepted shapes and the level table;
// --fits lists, for each family shape and each partner, which other shapes would
// also fit the widened opening (how the partners were chosen). Neither writes.
#include "content_writer.h"
#include "gates.h"
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    std::string out = std::string(JR_SOURCE_DIR) + "/assets";
    bool report = false, fits = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) out = argv[++i];
        else if (!std::strcmp(argv[i], "--report")) report = true;
        else if (!std::strcmp(argv[i], "--fits")) fits = true;
        else {
            std::cerr << "track-content: unknown option '" << argv[i] << "' (use --out ASSET_DIR, --report, --fits)\n";
            return 2;
        }
    }
    try {
        if (fits) {
            trackgen::printFits(std::cout);
            return 0;
        }
        trackgen::ContentWriter writer(out);
        writer.writeAll();
        if (report) writer.printReport(std::cout);
        std::cout << "track-content: wrote " << writer.fileCount() << " files under " << out << "\n";
    } catch (const std::exception& e) {
        std::cerr << "track-content: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
