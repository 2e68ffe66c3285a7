// Runs a fuzz target once over every file below the folders it is given, as
// libFuzzer replays a corpus: the fuzz cases as tests of the native build,
// which has no libFuzzer. A case that trips a sanitizer ends the run there.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> cases;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(argv[i], error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file()) cases.push_back(it->path());
        }
        if (error) {
            std::fprintf(stderr, "cannot read the cases in %s\n", argv[i]);
            return 1;
        }
    }
    std::sort(cases.begin(), cases.end());
    for (const std::filesystem::path& path : cases) {
        std::ifstream file(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        std::fprintf(stderr, "case %s\n", path.string().c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "%zu cases ran\n", cases.size());
    return cases.empty() ? 1 : 0;
}
