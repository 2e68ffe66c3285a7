/*
 * Builds the job files the processor tests read, from SamplePage values that the tests can compare
 * against afterwards. MakeSamplePage fills a page whose contents depend on the variant,
 * WriteSampleJob runs each page through WritePage into one byte vector, and WriteTestFile stores
 * the bytes on disk. WritePage fixes the record order the reader depends on: settings first, then
 * the pen change that ends the header walk, then raster lines, a path and the trailers.
 */
#include "Control/jobs/processor/tests/SampleJobStream.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>

#include "common/jobstream/JobStreamWriter.h"
#include "common/jobstream/RunLength.h"

namespace klv::test {
namespace {

// The text must stay under 512 characters, because the view takes its length from the count
// vsnprintf returns. The formats used here come out far shorter.
bool Token(JobStreamSink& sink, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return WriteTokenRecord(sink, std::string_view(text, static_cast<size_t>(n)));
}

bool Payload(JobStreamSink& sink, const char* text, const void* bytes, size_t size) {
    return WriteTokenRecord(sink, text, bytes, size);
}

void WritePage(JobStreamSink& sink, const SamplePage& p) {
    WriteTokenHeader(sink);
    Token(sink, "COMMENT(%s)", "JOBHEADER");
    Token(sink, "COMMENT(%s)", "V4.00 sample");
    Token(sink, "COMMENT(DRIVER COMPILED TIMESTAMP:%s %s)", "Dec 17 2026", "01:00:00");
    Token(sink, "EXHAUSTFACTOR(%d)", p.exhaustFactor);
    Token(sink, "MACHINEID(%d)", p.machineId & 0xFF);
    Token(sink, "MAXSPEED(%u)", p.maxSpeed);
    Token(sink, "ROTORCIRCUMMMT(%d)", p.rotorCircumference);
    Token(sink, "FIXTURETYPE(%d)", p.fixtureType);
    Token(sink, "DITHERTYPE(%d)", p.ditherType);
    Token(sink, "DUALHEAD(%d)", p.dualHead ? 1 : 0);
    Token(sink, "ENHANCECONTRAST(%u)", p.enhanceContrast);
    Token(sink, "ENHANCEDEFINITION(%u)", p.enhanceDefinition);
    Token(sink, "ENHANCEDENSITY(%u)", p.enhanceDensity);
    Token(sink, "FIELDHEIGHT(%u)", p.fieldHeight);
    Token(sink, "FIELDWIDTH(%u)", p.fieldWidth);
    Token(sink, "INTENSITYADJ(BLK=%d,BLU=%d,RED=%d)", p.intensityBlack, p.intensityBlue, p.intensityRed);
    // Two bytes for each character and two more for the terminator, so a six-character name takes
    // 14 bytes.
    Payload(sink, "JOBNAMEW()", p.jobName.c_str(), (p.jobName.size() + 1) * 2);
    Token(sink, "MARGINENABLE(%u)", p.marginEnable ? 1u : 0u);
    Token(sink, "MATERIALCODE(%u)", p.materialCode);
    Token(sink, "MATERIALTHICKNESS(%d)", p.materialThickness);
    Token(sink, "MAXZMILS(%u)", p.maxZMils);
    Token(sink, "MINSPEED(%u)", p.minSpeed);
    Payload(sink, "PENS(8)", p.pens, sizeof p.pens);
    Token(sink, "PRINTDIR(%c)", p.printDir);
    Token(sink, "PRINTMODE(%d)", p.printMode);
    Token(sink, "RASTERENHANCED(%d)", p.rasterEnhanced ? 1 : 0);
    Token(sink, "TWINBEAM(%d)", p.twinbeam ? 1 : 0);
    Token(sink, "TEXTURIZE(%d)", p.texturize ? 1 : 0);
    Token(sink, "ROTARYFACTOR(%u)", p.rotaryFactor);
    Token(sink, "VECTOPT(%d)", p.vectOpt);
    Token(sink, "VECTSCALEX(%u)", p.vectScaleX);
    Token(sink, "VECTSCALEY(%u)", p.vectScaleY);
    Token(sink, "USEZPOS(%d)", p.useZPos ? 1 : 0);
    if (p.materialCode != 0) Token(sink, "FIXTUREHEIGHT(%u)", p.fixtureHeight);
    if (p.printMode == 3) {
        Token(sink, "MIRRORPAGE(%d)", p.mirrorPage ? 1 : 0);
        Token(sink, "INVERTCOLOR(%d)", p.invertColor ? 1 : 0);
        Payload(sink, "SHOULDER()", &p.shoulder, sizeof p.shoulder);
    }
    if (p.printMode == 2) Payload(sink, "POWERTHREEDEE()", p.powerThreeDee, sizeof p.powerThreeDee);
    if (p.printMode == 5) Token(sink, "REDUCTIONMILS(%u)", p.reductionMils);
    Payload(sink, "POWERTABLE()", p.powerTable, sizeof p.powerTable);

    Token(sink, "COMMENT(%s)", "PAGEHEADER");
    // DEFLECTION, LASERCALIB and LLTWEAK carry constants rather than values from the page, and the
    // round-trip test does not compare them.
    Token(sink, "DEFLECTION(%d)", 12);
    Token(sink, "LASERCALIB(%d,%d)", 100, 90);
    Token(sink, "SPIX(%u)", p.spiX);
    Token(sink, "SPIY(%u)", p.spiY);
    Token(sink, "STEPDPI(%u)", p.stepDpi);
    Token(sink, "STEPLPI(%u)", p.stepLpi);
    Token(sink, "IMAGEDENSITY(%d)", static_cast<int>(p.imageDensity));

    Token(sink, "MECHTWEAK(%d)", p.mechTweak);
    Token(sink, "LLTWEAK(%d)", 16);
    // Ends the header for ParseHeader, so every setting token has to be written above this line.
    Token(sink, "PENCOLOR(%u)", p.rasterPen);
    const Bytes line = SampleLine();
    // Sized for the worst case the coder can produce, since a line without repeats may not shrink.
    // Passing null instead of this buffer writes the pixels uncoded.
    Bytes code(RunLengthBound(line.size()));
    for (int32_t i = 0; i < 3; ++i) {
        WriteScanRecord(sink, PlaceScanLine(160, 16 * (i + 1), i % 2 == 0, true, 12000), line.data(),
                        static_cast<uint32_t>(line.size()), p.compress ? code.data() : nullptr);
    }
    Token(sink, "PENCOLOR(%u)", 0u);
    // A closed triangle whose straight sides are 16000 units long, which is 1000 mils at 16 units
    // to the mil.
    const PolylinePoint path[] = {{0, 0}, {16000, 0}, {16000, 16000}, {0, 0}};
    WritePolylineRecord(sink, path, 4);
    Token(sink, "COMMENT(%s)", "PAGETRAILER");
    Token(sink, "COMMENT(%s)", "JOBTRAILER");
    WriteEndRecord(sink);
}

}  // namespace

// Even variants give print mode 3 with run-length coded lines, odd ones mode 2 with plain lines,
// so variants 0 and 1 together cover both. The variant also shifts the speeds, the shoulder width
// and the machine id, so a page parsed from the wrong window does not match.
SamplePage MakeSamplePage(int variant) {
    SamplePage p;
    for (int n = 0; n < kPenCount; ++n) {
        PenSettings& pen = p.pens[n];
        pen.Name[0] = static_cast<char16_t>(u'A' + n);
        pen.Speed = static_cast<uint32_t>(100 * (n + 1) + variant);
        pen.Power = 125 * n;
        pen.Rate = 500 + n;
        // Negative for every pen but the first, so a lost sign would show.
        pen.ZDisp = -n;
        pen.Mode = n % 4;
        // Pen 3 gets a value that does not fit in 16 bits, so a field read too narrow would fail
        // the comparison.
        pen.AirAssist = n == 3 ? 0x10000 : n;
        pen.Laser = 1 + n;
    }
    p.shoulder.ShoulderMils = 20 + variant;
    for (int i = 0; i < 256; ++i) {
        // Falls from 1000 at entry 0 to 50 at entry 19, then stays at 0.
        p.shoulder.ShoulderProfile[i] = i < 20 ? 1000 - 50 * i : 0;
        // Scales 0..255 to 0..1000, with the 127 rounding to nearest: entry 1 gives 1127 / 255 =
        // 4, where plain division would give 3.
        p.powerTable[i] = (i * 1000 + 127) / 255;
    }
    for (int i = 0; i < 16; ++i) p.powerThreeDee[i] = 1000 * i / 15;
    p.machineId += variant;
    p.printMode = variant % 2 == 0 ? 3 : 2;
    p.compress = variant % 2 == 0;
    return p;
}

Bytes WriteSampleJob(const std::vector<SamplePage>& pages) {
    Bytes bytes;
    ByteVectorSink sink(bytes);
    for (const SamplePage& page : pages) WritePage(sink, page);
    return bytes;
}

Bytes SampleLine() {
    Bytes line(300, 0);
    // Bytes 40 to 119 are one long run of 255, and 120 to 199 cycle through 0 to 6 with no two
    // neighbours equal. With the zeros on both sides, the coder meets long runs as well as bytes
    // that do not repeat.
    for (size_t i = 40; i < 200; ++i) line[i] = static_cast<uint8_t>(i < 120 ? 255 : i % 7);
    return line;
}

std::string WriteTestFile(const std::string& name, const Bytes& bytes) {
    // Binary mode keeps bytes that look like line ends unchanged, and truncation drops whatever an
    // earlier test left under the same name.
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return name;
}

}  // namespace klv::test
