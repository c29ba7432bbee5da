// track-content: writes the track's designer data, the same bytes every run.
//
//   track-content [--out ASSET_DIR] [--report] [--fits]
//
// Under ASSET_DIR (default: the repository's assets/) it writes
//   meshes/track/*.mesh          gate walls, gate frame, road and curb ribbons, finish
//   materials/*.json             ground, gate, sky and finish materials per palette
//   templates/track/*.json       the gate (one variant per kind) and the segments
//   data/palettes/*.json         ColorPalette records
//   data/levels/level_NN.json    LevelData records, from data/content/level_rules.json
//   data/levels/level_list.json  the level list (a designer's own entries stay where they are)
// and removes what an earlier run generated that this one does not. Files it did
// not generate (no "$generated" member, a mesh not in the folder's track-content.list)
// are never written or removed. It prints every file it added, updated, removed or kept.
// --report writes nothing: it prints what a run would change, each gate kind's
// accepted shapes and the level table; --fits lists, for each family shape and each
// partner, which other shapes would also fit the widened opening (how the partners
// were chosen).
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
        trackgen::ContentWriter writer(out, report);
        writer.writeAll();
        const auto& files = writer.files();
        files.printChanges(std::cout);
        if (report) writer.printReport(std::cout);
        using C = trackgen::GeneratedFiles::Change;
        std::cout << "track-content: " << (report ? "a run would have " : "") << "added " << files.count(C::Added) << ", updated "
                  << files.count(C::Updated) << ", removed " << files.count(C::Removed) << ", kept " << files.count(C::Kept)
                  << " not generated, " << files.count(C::Unchanged) << " unchanged under " << out << "\n";
    } catch (const std::exception& e) {
        std::cerr << "track-content: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
