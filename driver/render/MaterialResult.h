#pragma once
// The answer of the materials program (klvdb): the values its result file
// holds in section [KLVDB], and how they become the job's laser settings.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace klv {

struct EngraverDevMode;
struct PDEV;

// How a run of the materials program ended.
enum class MaterialProgramRun {
    Missing,     // the program file cannot be read
    NotStarted,  // no user to run it for, or it could not be started
    Cancelled,   // the job was cancelled or the spooler stopped while it ran
    Answered,    // it ended; its result file was read
    Busy,        // another job's run kept the run lock longer than kMaterialRunLockWaitMs
    Refused,     // the result folder or file is not the driver's own: a link, another user's, or held open
};

// How long a job waits for the run of another job to end. A run lasts as
// long as a person takes to choose a material at the console, minutes at
// most; a lock kept longer was left behind or is held by someone else (any
// user may take it), and the job fails rather than keep the spooler's
// rendering thread waiting without end.
constexpr uint32_t kMaterialRunLockWaitMs = 10 * 60 * 1000;

// The keys present in the result file, with their text.
struct MaterialResult {
    std::map<std::string, std::u16string> values;
};

// The result file's section, and the keys the driver reads from it, in order.
inline constexpr char16_t kMaterialResultSection[] = u"KLVDB";
const std::vector<std::string>& MaterialResultKeys();
// Values are read up to this many characters.
constexpr size_t kMaterialResultValueLength = 1024;

// The answers of ExitCode.
constexpr int32_t kMaterialNoResult =
    -1;  // written before the run; a program that ends without answering leaves it
constexpr int32_t kMaterialAccepted = 0;
constexpr int32_t kMaterialSkipped = 1;

// A decimal integer as the runtime reads one: blanks, an optional sign and
// digits, anything after them ignored; false when there are no digits.
// Values beyond 32 bits are held at the nearest end.
bool ParseResultInteger(std::u16string_view text, int32_t& value);

// The key's value, clamped to [minimum, maximum]; the default when the key is
// absent or not a number (its name is then added to `notNumbers`, when given).
// 1 when the key was present.
int ReadValidatedInt(int32_t& value, const MaterialResult& result, const char* key, int32_t fallback,
                     int32_t minimum, int32_t maximum, std::vector<std::string>* notNumbers);

// ExitCode 0: every pen off and skipped, then raster with pen 1, marking with
// pen 5 and cutting with pen 2 at the chosen settings, and the job's modes
// from the result file. Keys that are not numbers take their defaults and
// are listed in `notNumbers`.
void ApplyMaterialResult(EngraverDevMode& dm, const MaterialResult& result,
                         std::vector<std::string>& notNumbers);

// Runs the materials program for a new job of a UI class 11 model: 1 when the
// job may print with the chosen settings, 0 when it must not (the reason
// shown to the user, except for a cancelled job).
int RunMaterialDatabase(PDEV& pdev);

}  // namespace klv
