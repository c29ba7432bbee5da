// sound-content: synthesises the game's sounds, the same bytes every run.
//
//   sound-content [--out ASSET_DIR]
//
// Under ASSET_DIR (default: the repository's assets/) it replaces
//   sounds/*.ogg, sounds/*.wav   effects (gate pass and crash, shape tick, start, win stinger, lose, button, skin bought or refused)
//   Audio/*.ogg                  the menu and race music loops
// Effects are mono; tiny ones are WAV, the rest Ogg Vorbis through libvorbisenc.
#include "sounds.h"
#include <cstring>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    std::string out = std::string(JR_SOURCE_DIR) + "/assets";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::cerr << "sound-content: unknown option '" << argv[i] << "' (use --out ASSET_DIR)\n";
            return 2;
        }
    }
    try {
        int count = 0;
        for (const soundgen::SoundSpec& s : soundgen::allSounds()) {
            std::filesystem::path file = std::filesystem::path(out) / s.file;
            std::filesystem::create_directories(file.parent_path());
            soundgen::Buffer b = s.make();
            if (file.extension() == ".wav")
                soundgen::writeWavFile(file.string(), b);
            else
                soundgen::writeOgg(file.string(), b, 0.4f);
            std::cout << s.file << "  " << static_cast<double>(b.frames()) / soundgen::kRate << " s  " << s.what << "\n";
            ++count;
        }
        std::cout << "sound-content: wrote " << count << " files under " << out << "\n";
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
