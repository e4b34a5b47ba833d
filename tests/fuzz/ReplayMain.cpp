// Replays a fuzz target's inputs without libFuzzer: every file of the folders
// given, in name order, through the target's LLVMFuzzerTestOneInput. The
// first folder (the seed corpus) must hold at least one file; the others (kept
// crash reproducers) may be missing. Any crash, sanitizer report or failed
// check ends the run, with the file's name printed just before it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
// Targets that keep objects for the whole process take them down here.
extern "C" __attribute__((weak)) void KvFuzzTearDown();

namespace {

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // Targets may change the working directory while they run.
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error)
        return files;
    for (std::filesystem::directory_iterator it(absolute, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

// Exactly the file's size on the heap, so that a read past the input's end is
// caught by AddressSanitizer as it is under libFuzzer.
bool Replay(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<uint8_t[]> input(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::copy(bytes.begin(), bytes.end(), input.get());
    LLVMFuzzerTestOneInput(input.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER [CRASH_FOLDER...]\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<std::filesystem::path> files = FilesIn(argv[i]);
        if (i == 1 && files.empty()) {
            std::fprintf(stderr, "no seed inputs in %s\n", argv[i]);
            return 1;
        }
        for (const std::filesystem::path& file : files) {
            std::printf("%s\n", file.string().c_str());
            std::fflush(stdout);
            if (!Replay(file)) {
                std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
                return 1;
            }
            ++replayed;
        }
    }
    if (KvFuzzTearDown != nullptr)
        KvFuzzTearDown();
    std::printf("replayed %d inputs\n", replayed);
    return 0;
}
