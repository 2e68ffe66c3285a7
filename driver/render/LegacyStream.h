#pragma once
// The legacy command stream of engravers of generation 6 and below: escape
// commands (ESC, a letter, binary arguments with words high byte first) and
// plotter text for the vectors. These writers give the bytes of every page
// structure the band loop spools for those generations. Each returns 1, or 0
// when a write failed (a sequence reports the AND of its parts).
#include <cstdint>

namespace klv {

struct PDEV;
struct EngraverDevMode;
struct PenSettings;

constexpr uint8_t kEsc = 27;

// The command letters that follow ESC.
enum LegacyCommand : uint8_t {
    kLegacyStartJob = 'Z',
    kLegacyComment = 'j',
    kLegacyMachineId = 'x',
    kLegacyJobName = 't',
    kLegacyPageStart = 'b',
    kLegacyDeflection = 'd',
    kLegacyLaserCalib = '#',
    kLegacyResolution = 'r',
    kLegacyEnhanceFlag = '^',
    kLegacyDensity = 'R',
    kLegacySpeed = 'v',
    kLegacyPower = 'p',
    kLegacyPulses = 's',
    kLegacyYagPulse = 'Y',
    kLegacyAirAssist = 'a',
    kLegacyZPosition = 'z',
    kLegacyPowerTable = 'T',
    kLegacyRasterLine = 'l',
    kLegacyBeamOffset = '&',
    kLegacyVectorSection = 'U',
    kLegacyEndJob = 'e',
};

// The job title's width in the job-name command, and the highest page number it shows.
constexpr int kLegacyJobNameWidth = 12;
constexpr uint32_t kLegacyLastPageNumber = 99;
// The job-name command ends at this character.
constexpr char kLegacyJobNameEnd = '~';
// Zero bytes that open every job, before its first command.
constexpr int kLegacyJobLeadIn = 1024;
// Most text a comment carries: its length word counts the text and six framing bytes.
constexpr uint32_t kLegacyCommentMaxText = 0xFFFF - 6;
// The pulse code of raster passes in the grey-level modes: 100 (the letter 'd').
constexpr uint8_t kLegacyGreyLevelPulses = 'd';
// Speed words of generations 5 and 6 stop here; older engravers take a byte up to 250.
constexpr uint32_t kLegacySpeedWordMax = 64800;
constexpr uint32_t kLegacySpeedByteMax = 250;

// One escape command with no argument, a byte or a word.
int SpoolEscape(PDEV& pdev, uint8_t command);
int SpoolEscapeByte(PDEV& pdev, uint8_t command, uint8_t value);
int SpoolEscapeWord(PDEV& pdev, uint8_t command, uint16_t value);

// ESC j, the length word, CR LF "<" text ">" CR LF; 0 (nothing written) for
// a text longer than a comment holds.
int SpoolLegacyComment(PDEV& pdev, const char* text);

// ESC t with the job title cut or padded to 12 characters, "-", the page
// number in two digits, and "~".
int SpoolLegacyJobName(PDEV& pdev);

// The job header: lead-in, start of job, the header comments, machine id,
// job name and the plotter's initialisation text.
int SpoolLegacyJobHeader(PDEV& pdev);
// ESC b 1, and the text that closes the page header.
int SpoolLegacyPageStart(PDEV& pdev);
int SpoolLegacyPageHeaderEnd(PDEV& pdev);

// ESC r with the DPI step divisor; `withModeFlag` or-s in 0x10 for the
// grey-level raster modes (the vector section sends the divisor alone).
int SpoolLegacyResolution(PDEV& pdev, bool withModeFlag);

// The pen's comment, speed, power and pulse commands, the YAG pulse, and with
// `withAirAndZ` the air assist (when it changed) and the Z position.
int SpoolLegacyPenSettings(PDEV& pdev, int32_t pen, bool withAirAndZ);
// The speed a pen's command carries (word for generations 5 and 6, byte below).
uint32_t LegacySpeedValue(const EngraverDevMode& dm, const PenSettings& pen);

// ESC T with the first 16 entries of the device's power table scaled to bytes.
int SpoolLegacyPowerTable(PDEV& pdev);

// The first pen used on the page sent again (the first raster pen, else the
// lowest pen with a cached path; nothing when neither), then the page's end text.
int SpoolFirstUsedPen(PDEV& pdev);
int SpoolLegacyPageTrailer(PDEV& pdev);
int SpoolLegacyJobTrailer(PDEV& pdev);

// The plotter's pen commands "PU" and "PD", written as they stand.
int SpoolLegacyPenUp(PDEV& pdev);
int SpoolLegacyPenDown(PDEV& pdev);

}  // namespace klv
