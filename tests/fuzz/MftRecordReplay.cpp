// Runs the record parser's fuzz target over a corpus of records, one file
// after another, without libFuzzer: so that every tree builds and runs it as
// a test, and the sanitizer tree runs the parser over every record the
// fuzzer ever kept under AddressSanitizer and UndefinedBehaviorSanitizer.
// Usage: mft_record_replay FOLDER...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::size_t records = 0;
    for (int a = 1; a < argc; ++a) {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(argv[a], ec)) {
            if (e.is_regular_file())
                files.push_back(e.path());
        }
        if (ec) {
            std::fprintf(stderr, "cannot list %s: %s\n", argv[a], ec.message().c_str());
            return 2;
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& p : files) {
            std::ifstream in(p, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++records;
        }
    }
    std::printf("%zu records read without a fault\n", records);
    // A corpus that is not there tests nothing: that is a failure.
    return records > 0 ? 0 : 1;
}
